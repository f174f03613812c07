import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { ApiError } from "@/core/api/ApiError";
import { ChatRefusal } from "../api/chatRefusal";
import type { ChatRequest, StreamHandlers } from "../api/streamChat";
import { CLOSED_MARKER, STOPPED_MARKER, initialChatState, useChatStore } from "../stores/chatStore";
import { ChatSidebar, PANEL_FAILURE, type ChatSidebarProps } from "./ChatSidebar";

const access = vi.hoisted(() => ({ readOnly: false }));
vi.mock("@/core/frame/guards", () => ({
  useReadOnly: () => ({ readOnly: access.readOnly, roleLoading: false }),
}));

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
  access.readOnly = false;
  useChatStore.setState({
    ...initialChatState(),
    availableSilos: [{ slug: "x", name: "X", active: false }],
  });
});

function renderPanel(props: Partial<ChatSidebarProps> = {}) {
  const client = new QueryClient();
  const ui = (p: Partial<ChatSidebarProps>) => (
    <QueryClientProvider client={client}>
      <ChatSidebar caseId={12} caseCaption="Ruiz v. Halden" {...p} />
    </QueryClientProvider>
  );
  const view = render(ui(props));
  return {
    ...view,
    rerenderWith: (p: Partial<ChatSidebarProps>) => view.rerender(ui({ ...props, ...p })),
  };
}

async function ask(text: string) {
  const box = screen.getByRole("textbox", { name: "Question" });
  await userEvent.type(box, `${text}{Enter}`);
}

const contents = () => useChatStore.getState().messages.map((m) => m.content);

describe("ChatSidebar", () => {
  it("asks within the case and feeds the events into the store", async () => {
    renderPanel({ documentIds: [4] });
    await ask("What happened?");
    expect(calls[0].request).toMatchObject({
      query: "What happened?",
      scope: "within_case",
      case_id: 12,
      response_mode: "targeted",
    });
    expect(calls[0].request.document_ids).toBeUndefined();
    act(() => {
      calls[0].handlers.onToken?.("The worker ");
      calls[0].handlers.onDone?.({ full_text: "The worker fell.", conversation_id: "c1" });
    });
    expect(screen.getByText("The worker fell.")).toBeTruthy();
    expect(useChatStore.getState().conversationId).toBe("c1");
  });

  it("sends Shift+Enter as a line break, not a question", async () => {
    renderPanel();
    await userEvent.type(
      screen.getByRole("textbox", { name: "Question" }),
      "line one{Shift>}{Enter}{/Shift}line two",
    );
    expect(calls).toHaveLength(0);
    expect(useChatStore.getState().drafts["case:12"]).toBe("line one\nline two");
  });

  it("parks the partial answer in the case thread when the scope turns to the portfolio", async () => {
    renderPanel();
    await ask("Posture?");
    act(() => calls[0].handlers.onToken?.("Half an answer"));
    fireEvent.click(screen.getByRole("button", { name: /^Scope for the next question/ }));
    fireEvent.click(screen.getByRole("radio", { name: "Across the portfolio" }));
    expect(calls[0].handle.signal.aborted).toBe(true);
    expect(contents()).toEqual([]);
    expect(
      screen.getByText("Answers will draw on the whole portfolio, not just this case."),
    ).toBeTruthy();
    act(() => calls[0].handlers.onToken?.("late"));
    expect(useChatStore.getState().streamingText).toBe("");
    expect(useChatStore.getState().threadCache["case:12"].messages.map((m) => m.content)).toEqual([
      "Posture?",
      `Half an answer\n\n${CLOSED_MARKER}`,
    ]);
    await ask("Across?");
    expect(calls[1].request).toMatchObject({ scope: "cross_portfolio" });
    expect(calls[1].request.case_id).toBeUndefined();
  });

  it("ignores the events of a request superseded by a new question", async () => {
    renderPanel();
    await ask("First");
    act(() => calls[0].handlers.onDone?.({ full_text: "one" }));
    await ask("Second");
    act(() => {
      calls[0].handlers.onToken?.("stale");
      calls[0].handlers.onError?.(new Error("x"));
    });
    expect(useChatStore.getState()).toMatchObject({
      streamingText: "",
      error: null,
      isStreaming: true,
    });
  });

  it.each([
    ["after some text, banks it as stopped", "partial", [`partial\n\n${STOPPED_MARKER}`], null],
    ["before any text, shows Cancelled", "", [], "Cancelled"],
  ])("stop %s", async (_name, token, answers, error) => {
    renderPanel();
    await ask("Q");
    if (token) act(() => calls[0].handlers.onToken?.(token));
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(calls[0].handle.signal.aborted).toBe(true);
    expect(contents().slice(1)).toEqual(answers);
    expect(useChatStore.getState().error).toBe(error);
  });

  it("shows its own sentence for a stream failure", async () => {
    renderPanel();
    await ask("Q");
    act(() => calls[0].handlers.onError?.(new Error("Stream error: 500")));
    expect(screen.getByRole("alert").textContent).toBe(PANEL_FAILURE);
  });

  it("shows the service's reason for a refused question, and the retry text for any other failure", async () => {
    renderPanel();
    await ask("Q");
    act(() => calls[0].handlers.onError?.(new ChatRefusal("The question is too long.", 422)));
    expect(screen.getByRole("alert").textContent).toBe("The question is too long.");
    await ask("R");
    act(() => calls[1].handlers.onError?.(new ApiError("Forbidden", 403)));
    expect(screen.getByRole("alert").textContent).toBe(PANEL_FAILURE);
  });

  it("sends the seed question once and reports it consumed", () => {
    const consumed = vi.fn();
    const { rerenderWith } = renderPanel({ seedQuery: "Seeded?", onSeedConsumed: consumed });
    rerenderWith({ seedQuery: "Seeded?", onSeedConsumed: consumed });
    expect(calls.map((c) => c.request.query)).toEqual(["Seeded?"]);
    expect(consumed).toHaveBeenCalledTimes(1);
  });

  it("asks about the pinned documents and falls back to the case when the last is unpinned", async () => {
    useChatStore.getState().setSurfaceScope("case:12", "docs");
    const { rerenderWith } = renderPanel({ documentIds: [4, 9] });
    const chips = screen.getByRole("group", { name: "Documents in scope" });
    expect(within(chips).getByText("#9")).toBeTruthy();
    await ask("Only these?");
    expect(calls[0].request).toMatchObject({
      scope: "within_case",
      case_id: 12,
      document_ids: [4, 9],
    });
    rerenderWith({ documentIds: [] });
    expect(useChatStore.getState().surfaceScopes["case:12"]).toBe("case");
    fireEvent.click(screen.getByRole("button", { name: /^Scope for the next question/ }));
    expect(
      (screen.getByRole("radio", { name: "Selected documents" }) as HTMLButtonElement).disabled,
    ).toBe(true);
  });

  it("renders nothing in read-only mode", () => {
    access.readOnly = true;
    const { container } = renderPanel();
    expect(container.innerHTML).toBe("");
  });
});
