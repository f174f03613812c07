import { useCallback, useRef, useState } from "react";
import { useNavigate, useParams } from "react-router";
import { useReadOnly } from "@/core/frame/guards";
import type { ResponseMode } from "../api/types";
import { useChatStore } from "../stores/chatStore";
import type { CitationRecord } from "../utils/evidenceTrace";
import { ChatInput } from "./ChatInput";
import { ChatMessageList } from "./ChatMessageList";
import { CitedDocumentViewer, type OpenedDocument } from "./CitedDocumentViewer";
import { useAnswerStream } from "./useAnswerStream";
import { useStoredConversation } from "./useStoredConversation";

/** The full-page chat across the portfolio; the conversation lives in the address. */
export function ChatView() {
  const { readOnly } = useReadOnly();
  const { conversationId } = useParams();
  const navigate = useNavigate();
  const address = useRef(conversationId);
  address.current = conversationId;
  useStoredConversation(conversationId, readOnly);

  const { ask, stop, abandon } = useAnswerStream({
    stopKeeps: "answer",
    onDone: (record) => {
      if (record?.conversation_id && !address.current) {
        navigate(`/chat/${encodeURIComponent(record.conversation_id)}`, { replace: true });
      }
    },
  });

  // A question that arrives while an answer streams is refused, as the input box does.
  const send = useCallback(
    (query: string, mode: ResponseMode) => {
      if (useChatStore.getState().isStreaming) return;
      ask(query, { scope: "cross_portfolio", response_mode: mode });
    },
    [ask],
  );

  const newChat = () => {
    abandon();
    useChatStore.getState().clearChat();
    navigate("/chat", { replace: true });
  };

  // A cited or referenced document opens in the viewer, at the cited passage when there is one.
  const [opened, setOpened] = useState<OpenedDocument | null>(null);
  const openDocument = useCallback((id: number | string, citation: CitationRecord) => {
    const documentId = Number(id);
    if (!Number.isSafeInteger(documentId) || documentId <= 0) return;
    setOpened({ documentId, citation });
  }, []);

  if (readOnly) {
    return (
      <p className="p-6 text-sm text-ink-600">
        This access level is limited to authorized read surfaces.
      </p>
    );
  }
  return (
    <div className="mx-auto flex h-full min-h-0 w-full max-w-4xl flex-col">
      <div className="flex h-12 shrink-0 items-center justify-between border-b border-hairline-pane px-3">
        <h1 className="font-semibold text-ink-900">Tarsel</h1>
        <button
          type="button"
          onClick={newChat}
          className="rounded-md border border-hairline-input px-2.5 py-1 text-sm hover:bg-bg-hover"
        >
          New chat
        </button>
      </div>
      <ChatMessageList onDocClick={openDocument} onFollowUp={(text) => send(text, "targeted")} />
      <ChatInput onSend={send} onStop={stop} />
      <CitedDocumentViewer opened={opened} onClose={() => setOpened(null)} />
    </div>
  );
}
