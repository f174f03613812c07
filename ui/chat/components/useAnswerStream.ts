import { useCallback, useEffect, useRef } from "react";
import { ChatRefusal } from "../api/chatRefusal";
import { streamChat, type ChatRequest } from "../api/streamChat";
import type { DoneEvent } from "../api/types";
import { useChatStore } from "../stores/chatStore";

/** The request of one question, less what the chat store supplies (the conversation, the silos). */
export type AnswerRequest = Omit<ChatRequest, "query" | "conversation_id" | "armed_silos">;

export interface AnswerStreamOptions {
  /**
   * The error shown for a failed answer, except a question the service refused with its reason,
   * which shows that reason; by default every failure's own message.
   */
  failureText?: string;
  /** Proposed field corrections join the chat (a case-scoped chat only). */
  withCorrections?: boolean;
  /**
   * What a stop keeps of a partial answer: "answer" finishes it as an ordinary answer, "marked"
   * banks it with the stopped marker. Without any text, a stop shows "Cancelled".
   */
  stopKeeps: "answer" | "marked";
  /** Called after a finished answer has joined the chat. */
  onDone?: (record: DoneEvent) => void;
}

/**
 * Streams answers into the chat store. One answer is in flight at a time: asking again, stopping,
 * `abandon` and unmounting abort it, and the events of an abandoned answer are dropped.
 */
export function useAnswerStream({
  failureText,
  withCorrections = false,
  stopKeeps,
  onDone,
}: AnswerStreamOptions) {
  const generation = useRef(0);
  const inFlight = useRef<AbortController | null>(null);
  const done = useRef(onDone);
  useEffect(() => {
    done.current = onDone;
  });

  const abandon = useCallback(() => {
    generation.current += 1;
    inFlight.current?.abort();
    inFlight.current = null;
  }, []);

  useEffect(() => abandon, [abandon]);

  const ask = useCallback(
    (query: string, request: AnswerRequest) => {
      abandon();
      const mine = generation.current;
      const live = () => generation.current === mine;
      const chat = () => useChatStore.getState();
      const store = chat();
      store.addUserMessage(query);
      store.startStreaming();
      const handle = streamChat(
        {
          ...request,
          query,
          conversation_id: store.conversationId,
          armed_silos: store.armedSilos,
        },
        {
          onToken: (text) => live() && chat().appendToken(text),
          onStatus: (record) => live() && chat().setStatus(record),
          onRoute: (record) => live() && chat().setRoute(record),
          onSiloActivity: (record) => live() && chat().addSiloActivity(record),
          onCorrectionProposal: withCorrections
            ? (record) => live() && chat().addCorrectionProposal(record)
            : undefined,
          onDone: (record) => {
            if (!live()) return;
            inFlight.current = null;
            chat().finishStreaming(record);
            done.current?.(record);
          },
          onError: (error) => {
            if (!live()) return;
            inFlight.current = null;
            chat().setError(failureText && !(error instanceof ChatRefusal) ? failureText : error);
          },
        },
      );
      if (live()) inFlight.current = handle;
      else handle.abort();
    },
    [abandon, failureText, withCorrections],
  );

  const stop = useCallback(() => {
    abandon();
    const store = useChatStore.getState();
    if (!store.isStreaming) return;
    if (stopKeeps === "answer" && store.streamingText) {
      store.finishStreaming({ full_text: store.streamingText });
    } else if (stopKeeps === "marked" && store.streamingText.trim()) {
      store.bankPartialAnswer("stopped");
    } else {
      store.setError("Cancelled");
    }
  }, [abandon, stopKeeps]);

  return { ask, stop, abandon };
}
