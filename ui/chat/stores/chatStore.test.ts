import { beforeEach, describe, expect, it, vi } from "vitest";
import {
  CLOSED_MARKER,
  FAILED_MARKER,
  STOPPED_MARKER,
  initialChatState,
  useChatStore,
} from "./chatStore";
import type { ChatState } from "./chatTypes";

const store = () => useChatStore.getState();
const reset = (patch: Partial<ChatState> = {}) =>
  useChatStore.setState({ ...initialChatState(), ...patch });

beforeEach(() => {
  reset();
  vi.spyOn(Date, "now").mockReturnValue(1000);
});

describe("chat store: ending an answer", () => {
  it.each([
    ["idle: nothing changes", { isStreaming: false, streamingText: "x" }, "stopped", [], "x"],
    [
      "whitespace only: streaming ends, no message",
      { isStreaming: true, streamingText: "  \n" },
      "stopped",
      [],
      "",
    ],
    [
      "stopped",
      { isStreaming: true, streamingText: " partial " },
      "stopped",
      [`partial\n\n${STOPPED_MARKER}`],
      "",
    ],
    [
      "closed (default)",
      { isStreaming: true, streamingText: "partial" },
      undefined,
      [`partial\n\n${CLOSED_MARKER}`],
      "",
    ],
  ])("bankPartialAnswer %s", (_name, start, reason, contents, textAfter) => {
    reset(start);
    store().bankPartialAnswer(reason);
    expect(store().messages.map((m) => m.content)).toEqual(contents);
    expect(store().isStreaming).toBe(false);
    expect(store().streamingText).toBe(textAfter);
    if (contents.length)
      expect(store().messages[0]).toMatchObject({ id: "a-1000", interrupted: true, citations: [] });
  });

  it.each([
    ["provider and model", { route: "r", provider: "anthropic", model: "m" }, "anthropic/m"],
    ["only a model", { route: "r", model: "m" }, undefined],
  ])("setError keeps the partial answer; model from the route with %s", (_name, route, model) => {
    reset({ isStreaming: true, streamingText: "half ", route });
    store().setError(new Error("boom"));
    expect(store().error).toBe("boom");
    expect(store().isStreaming).toBe(false);
    const [failed] = store().messages;
    expect(failed.content).toBe(`half\n\n${FAILED_MARKER}`);
    expect(failed.route).toBe("r");
    expect(failed.model).toBe(model);
    expect("model" in failed).toBe(model !== undefined);
  });

  it.each([
    ["an Error", new Error("m"), "m"],
    ["an error with an empty message", new Error(""), "Error"],
    ["a text", "Cancelled", "Cancelled"],
    ["a number", 42, "42"],
  ])("setError with %s shows its text", (_name, value, text) => {
    store().setError(value);
    expect(store().error).toBe(text);
    expect(store().messages).toEqual([]);
  });

  it("finishStreaming appends the answer, keeps the conversation without a new id and sets follow-ups", () => {
    reset({
      isStreaming: true,
      streamingText: "x",
      conversationId: "c-old",
      siloActivity: [{ silo: "s", tool: "t", status: "running" }],
    });
    store().finishStreaming({ full_text: "Answer", model: "m", follow_up_suggestions: ["next?"] });
    const s = store();
    expect(s).toMatchObject({
      isStreaming: false,
      streamingText: "",
      status: null,
      siloActivity: [],
      conversationId: "c-old",
      followUps: ["next?"],
    });
    expect(s.messages[0]).toMatchObject({
      role: "assistant",
      id: "a-1000",
      content: "Answer",
      citations: [],
      silosUsed: [],
      responseScope: null,
      receipt: null,
      sourceConversationId: null,
    });
    store().finishStreaming({ full_text: "B", conversation_id: "c-new" });
    expect(store().conversationId).toBe("c-new");
    expect(store().followUps).toEqual([]);
  });
});

describe("chat store: threads and catalogue", () => {
  it("restores a thread never stashed as an empty conversation, and a stashed one as it was", () => {
    reset({
      messages: [{ role: "user", id: "u-1", content: "q" }],
      conversationId: "c",
      followUps: ["f"],
      route: { route: "r" },
    });
    store().stashThread("case:1");
    store().restoreThread("portfolio");
    expect(store()).toMatchObject({
      messages: [],
      conversationId: null,
      followUps: [],
      route: null,
    });
    store().restoreThread("case:1");
    expect(store()).toMatchObject({ conversationId: "c", followUps: ["f"] });
    expect(store().messages).toHaveLength(1);
  });

  it.each([
    ["not a list", { silos: [] }, [], []],
    [
      "an armed silo gone inactive",
      [
        { slug: "a", name: "A", active: false },
        { slug: "b", name: "B", active: true },
      ],
      ["b"],
      2,
    ],
    [
      "active as truthy text",
      [
        { slug: "a", name: "A", active: "yes" },
        { slug: "b", name: "B", active: true },
      ],
      ["b"],
      2,
    ],
  ])("setAvailableSilos with %s", (_name, payload, armed, size) => {
    reset({ armedSilos: ["a", "b"] });
    store().setAvailableSilos(payload);
    expect(store().armedSilos).toEqual(armed);
    expect(store().availableSilos).toHaveLength(Array.isArray(size) ? 0 : size);
  });

  it("toggleSilo arms in order and disarms", () => {
    store().toggleSilo("a");
    store().toggleSilo("b");
    store().toggleSilo("a");
    store().toggleSilo("a");
    expect(store().armedSilos).toEqual(["b", "a"]);
  });

  it("addSiloActivity replaces only the running record of the same silo and tool", () => {
    reset({
      siloActivity: [
        { silo: "docket", tool: "search", status: "running" },
        { silo: "docket", tool: "read", status: "running" },
        { silo: "medical", tool: "search", status: "done" },
      ],
    });
    store().addSiloActivity({
      silo: "docket",
      tool: "search",
      status: "done",
      summary: "3 entries",
    });
    expect(store().siloActivity.map((a) => `${a.silo}/${a.tool}/${a.status}`)).toEqual([
      "docket/read/running",
      "medical/search/done",
      "docket/search/done",
    ]);
  });
});

describe("chat store: proposals and stored conversations", () => {
  it("adds a proposal once per id and ignores one without id", () => {
    store().addCorrectionProposal({ proposal_id: "p1", field: "court" });
    store().addCorrectionProposal({ proposal_id: "p1", field: "court" });
    store().addCorrectionProposal({ field: "county" });
    expect(store().messages).toEqual([
      {
        role: "proposal",
        id: "p-p1",
        proposal: { proposal_id: "p1", field: "court" },
        proposalState: "pending",
        proposalError: null,
      },
    ]);
    store().setProposalState("p1", "error", "bad");
    expect(store().messages[0]).toMatchObject({ proposalState: "error", proposalError: "bad" });
  });

  it("maps stored messages, naming those without an id by role and index", () => {
    const receipt = {
      response_scope: "within_case",
      effective_document_ids: [3],
      source_hit_state: "cited",
    };
    store().loadConversation(
      [
        { role: "user", content: "q", id: "m1" },
        { role: "assistant", content: "a", id: "m2", receipt },
        { role: "user", content: "q2" },
        { role: "assistant", content: "a2" },
      ],
      "conv",
    );
    const m = store().messages;
    expect(m.map((x) => x.id)).toEqual(["m1", "m2", "u-2", "a-3"]);
    expect(m[1]).toMatchObject({
      responseScope: "within_case",
      effectiveDocumentIds: [3],
      sourceHitState: "cited",
      sourceConversationId: "conv",
      sourceMessageId: "m2",
    });
    expect(m[0].sourceMessageId).toBeNull();
    expect(m[3]).toMatchObject({ receipt: null, citations: [], sourceMessageId: null });
    expect(store().conversationId).toBe("conv");
  });

  it("startStreaming resets the answer state but keeps the last route", () => {
    reset({ route: { route: "r" }, followUps: ["f"], error: "e", streamingText: "old" });
    store().startStreaming();
    expect(store()).toMatchObject({
      isStreaming: true,
      streamingText: "",
      status: "assembling_context",
      followUps: [],
      error: null,
      route: { route: "r" },
    });
    store().clearChat();
    expect(store()).toMatchObject({
      isStreaming: false,
      route: null,
      messages: [],
      conversationId: null,
    });
  });
});
