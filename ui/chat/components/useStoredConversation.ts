import { useEffect, useState } from "react";
import { useConversation } from "../api/conversation";
import { useChatStore } from "../stores/chatStore";

interface Decision {
  conversationId: string | undefined;
  readOnly: boolean;
  /** The conversation is still to be read into the chat. */
  read: boolean;
}

function decide(conversationId: string | undefined, readOnly: boolean): Decision {
  const read =
    !readOnly &&
    conversationId !== undefined &&
    conversationId !== "" &&
    conversationId !== useChatStore.getState().conversationId;
  return { conversationId, readOnly, read };
}

/**
 * Reads the conversation named in the address into the chat, decided once per address: not for a
 * read-only viewer, and not when the chat already holds that conversation (the address just took
 * up the id of the answer it shows). A conversation that cannot be read clears the chat.
 */
export function useStoredConversation(conversationId: string | undefined, readOnly: boolean) {
  const [decision, setDecision] = useState(() => decide(conversationId, readOnly));
  let current = decision;
  if (decision.conversationId !== conversationId || decision.readOnly !== readOnly) {
    current = decide(conversationId, readOnly);
    setDecision(current);
  }
  const { isSuccess, isError, data } = useConversation(conversationId ?? "", current.read);
  const read = current.read;

  useEffect(() => {
    if (!read || !conversationId) return;
    if (isSuccess) useChatStore.getState().loadConversation(data?.messages ?? [], conversationId);
    else if (isError) useChatStore.getState().clearChat();
    else return;
    setDecision((d) => (d.conversationId === conversationId ? { ...d, read: false } : d));
  }, [read, conversationId, isSuccess, isError, data]);
}
