import { useCallback, useEffect, useRef } from "react";
import { useNavigate, useParams } from "react-router";
import { useReadOnly } from "@/core/frame/guards";
import { apiUrl } from "@/core/settings";
import { fetchConversation } from "../api/fetchConversation";
import { streamChat } from "../api/streamChat";
import type { ResponseMode } from "../api/types";
import { useChatStore } from "../stores/chatStore";
import { ChatInput } from "./ChatInput";
import { ChatMessageList } from "./ChatMessageList";

/** The full-page chat across the portfolio; the conversation lives in the address. */
export function ChatView() {
  const { readOnly } = useReadOnly();
  const { conversationId } = useParams();
  const navigate = useNavigate();
  const inFlight = useRef<AbortController | null>(null);
  const address = useRef(conversationId);
  address.current = conversationId;

  useEffect(() => {
    if (readOnly || !conversationId) return;
    if (conversationId === useChatStore.getState().conversationId) return;
    let current = true;
    fetchConversation(conversationId).then(
      (stored) => {
        if (!current) return;
        useChatStore.getState().loadConversation(stored?.messages ?? [], conversationId);
      },
      () => {
        if (current) useChatStore.getState().clearChat();
      },
    );
    return () => {
      current = false;
    };
  }, [conversationId, readOnly]);

  useEffect(() => () => inFlight.current?.abort(), []);

  // A question that arrives while an answer streams is refused, as the input box does.
  const send = useCallback(
    (query: string, mode: ResponseMode) => {
      const store = useChatStore.getState();
      if (store.isStreaming) return;
      store.addUserMessage(query);
      store.startStreaming();
      const handle = streamChat(
        {
          query,
          scope: "cross_portfolio",
          conversation_id: store.conversationId,
          response_mode: mode,
          armed_silos: store.armedSilos,
        },
        {
          onToken: (text) => useChatStore.getState().appendToken(text),
          onStatus: (record) => useChatStore.getState().setStatus(record),
          onRoute: (record) => useChatStore.getState().setRoute(record),
          onSiloActivity: (record) => useChatStore.getState().addSiloActivity(record),
          onDone: (record) => {
            if (inFlight.current === handle) inFlight.current = null;
            useChatStore.getState().finishStreaming(record);
            if (record?.conversation_id && !address.current) {
              navigate(`/chat/${encodeURIComponent(record.conversation_id)}`, { replace: true });
            }
          },
          onError: (error) => {
            if (inFlight.current === handle) inFlight.current = null;
            useChatStore.getState().setError(error);
          },
        },
      );
      inFlight.current = handle;
    },
    [navigate],
  );

  const stop = () => {
    inFlight.current?.abort();
    inFlight.current = null;
    const store = useChatStore.getState();
    if (!store.isStreaming) return;
    if (store.streamingText) store.finishStreaming({ full_text: store.streamingText });
    else store.setError("Cancelled");
  };

  const newChat = () => {
    inFlight.current?.abort();
    inFlight.current = null;
    useChatStore.getState().clearChat();
    navigate("/chat", { replace: true });
  };

  const openDocument = useCallback((id: number | string) => {
    window.open(
      apiUrl(`/api/chat/document/${encodeURIComponent(String(id))}/text`),
      "_blank",
      "noopener",
    );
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
    </div>
  );
}
