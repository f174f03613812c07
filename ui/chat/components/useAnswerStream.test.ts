import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { ChatRequest, StreamHandlers } from "../api/streamChat";
import { STOPPED_MARKER, initialChatState, useChatStore } from "../stores/chatStore";
import { useAnswerStream, type AnswerStreamOptions } from "./useAnswerStream";

const calls = vi.hoisted(
  () => [] as { request: ChatRequest; handlers: StreamHandlers; handle: AbortController }[],
);
vi.mock("../api/streamChat", () => ({
  streamChat: (request: ChatRequest, handlers: StreamHandlers) => {
    const handle = new AbortController();
    calls.push({ request, handlers, handle });
    return handle;
  },
}));

beforeEach(() => {
  calls.length = 0;
  useChatStore.setState(initialChatState());
});

const chat = () => useChatStore.getState();
const answers = () =>
  chat()
    .messages.filter((m) => m.role === "assistant")
    .map((m) => m.content);

function stream(options: Partial<AnswerStreamOptions> = {}) {
  return renderHook(() => useAnswerStream({ stopKeeps: "answer", ...options }));
}

describe("useAnswerStream", () => {
  it("asks with the chat's conversation and armed silos and streams the answer into it", () => {
    useChatStore.setState({ conversationId: "c-4", armedSilos: ["medical"] });
    const onDone = vi.fn();
    const { result } = stream({ onDone });
    act(() => result.current.ask("Who fell?", { scope: "within_case", case_id: 12 }));
    expect(calls[0].request).toEqual({
      query: "Who fell?",
      scope: "within_case",
      case_id: 12,
      conversation_id: "c-4",
      armed_silos: ["medical"],
    });
    act(() => {
      calls[0].handlers.onToken?.("The ");
      calls[0].handlers.onDone?.({ full_text: "The worker." });
    });
    expect(answers()).toEqual(["The worker."]);
    expect(onDone).toHaveBeenCalledWith({ full_text: "The worker." });
  });

  it.each([
    ["answer", "partial", ["partial"], null],
    ["answer", "  ", ["  "], null],
    ["answer", "", [], "Cancelled"],
    ["marked", "partial", [`partial\n\n${STOPPED_MARKER}`], null],
    ["marked", "  ", [], "Cancelled"],
  ] as const)("a stop keeping %s with %j streamed", (stopKeeps, text, kept, error) => {
    const { result } = stream({ stopKeeps });
    act(() => result.current.ask("Q", {}));
    if (text) act(() => calls[0].handlers.onToken?.(text));
    act(() => result.current.stop());
    expect(calls[0].handle.signal.aborted).toBe(true);
    expect(answers()).toEqual(kept);
    expect(chat().error).toBe(error);
    expect(chat().isStreaming).toBe(false);
  });

  it.each([
    ["its own message", undefined, "Stream error: 503"],
    ["the given text", "Could not answer.", "Could not answer."],
  ])("shows a failure as %s", (_name, failureText, shown) => {
    const { result } = stream({ failureText });
    act(() => result.current.ask("Q", {}));
    act(() => calls[0].handlers.onError?.(new Error("Stream error: 503")));
    expect(chat().error).toBe(shown);
  });

  it.each([
    [true, 1],
    [false, 0],
  ])("with corrections %s takes %i proposals into the chat", (withCorrections, count) => {
    const { result } = stream({ withCorrections });
    act(() => result.current.ask("Q", {}));
    act(() => calls[0].handlers.onCorrectionProposal?.({ proposal_id: "p-1", field: "county" }));
    act(() => calls[0].handlers.onDone?.({ full_text: "Done." }));
    expect(chat().messages.filter((m) => m.proposal !== undefined)).toHaveLength(count);
  });

  it.each([
    ["a new question", (s: ReturnType<typeof useAnswerStream>) => s.ask("Second", {})],
    ["abandon", (s: ReturnType<typeof useAnswerStream>) => s.abandon()],
  ])("after %s drops the events of the earlier answer", (_name, leave) => {
    const { result } = stream();
    act(() => result.current.ask("First", {}));
    act(() => leave(result.current));
    expect(calls[0].handle.signal.aborted).toBe(true);
    act(() => {
      calls[0].handlers.onToken?.("stale");
      calls[0].handlers.onDone?.({ full_text: "stale" });
      calls[0].handlers.onError?.(new Error("stale"));
    });
    expect(chat().streamingText).toBe("");
    expect(answers()).toEqual([]);
    expect(chat().error).toBeNull();
  });

  it("aborts the answer in flight when the view goes away", () => {
    const { result, unmount } = stream();
    act(() => result.current.ask("Q", {}));
    unmount();
    expect(calls[0].handle.signal.aborted).toBe(true);
  });
});
