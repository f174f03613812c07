import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { MemoryRouter, Route, Routes } from "react-router";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { LocationProbe } from "@/test/renderApp";
import type { ChatRequest, StreamHandlers } from "../api/streamChat";
import { initialChatState, useChatStore } from "../stores/chatStore";
import { ChatView } from "./ChatView";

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
const stored = vi.hoisted(() => ({ fetch: vi.fn() }));
vi.mock("../api/fetchConversation", () => ({ fetchConversation: stored.fetch }));

beforeEach(() => {
  calls.length = 0;
  access.readOnly = false;
  stored.fetch.mockReset();
  useChatStore.setState(initialChatState());
});

function renderAt(path: string) {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/chat" element={<ChatView />} />
          <Route path="/chat/:conversationId" element={<ChatView />} />
        </Routes>
        <LocationProbe />
      </MemoryRouter>
    </QueryClientProvider>,
  );
}

const location = () => screen.getByTestId("location").textContent;

async function ask(text: string) {
  await userEvent.type(screen.getByRole("textbox", { name: "Question" }), `${text}{Enter}`);
}

describe("ChatView", () => {
  it("replaces the address with the first answer's conversation only", async () => {
    renderAt("/chat");
    await ask("Which cases?");
    expect(calls[0].request).toMatchObject({ scope: "cross_portfolio", response_mode: "targeted" });
    act(() => calls[0].handlers.onDone?.({ full_text: "One.", conversation_id: "c-1" }));
    await waitFor(() => expect(location()).toBe("/chat/c-1"));
    await ask("More?");
    expect(calls[1].request.conversation_id).toBe("c-1");
    act(() => calls[1].handlers.onDone?.({ full_text: "Two.", conversation_id: "c-2" }));
    expect(location()).toBe("/chat/c-1");
  });

  it("keeps stopped text as an ordinary answer without a marker", async () => {
    renderAt("/chat");
    await ask("Q");
    act(() => calls[0].handlers.onToken?.("Partial"));
    fireEvent.click(screen.getByRole("button", { name: "Stop" }));
    expect(calls[0].handle.signal.aborted).toBe(true);
    expect(useChatStore.getState().messages.at(-1)).toMatchObject({
      content: "Partial",
      citations: [],
    });
  });

  it("shows a stream failure's own message", async () => {
    renderAt("/chat");
    await ask("Q");
    act(() => calls[0].handlers.onError?.(new Error("Stream error: 503")));
    expect(screen.getByRole("alert").textContent).toBe("Stream error: 503");
  });

  it.each([
    [
      "loads a stored conversation",
      { messages: [{ role: "user", content: "Old question", id: "m1" }] },
      "Old question",
    ],
    ["clears the chat when it is not found", null, "Open a case or ask across the portfolio"],
  ])("%s", async (_name, conversation, text) => {
    useChatStore.setState({ messages: [{ role: "user", id: "u-1", content: "Leftover" }] });
    if (conversation) stored.fetch.mockResolvedValue(conversation);
    else stored.fetch.mockRejectedValue(new Error("Conversation not found: 404"));
    renderAt("/chat/c-9");
    expect(await screen.findByText(text)).toBeTruthy();
    expect(stored.fetch).toHaveBeenCalledWith("c-9");
  });

  it("shows only its notice in read-only mode and reads nothing", () => {
    access.readOnly = true;
    renderAt("/chat/c-9");
    expect(
      screen.getByText("This access level is limited to authorized read surfaces."),
    ).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(stored.fetch).not.toHaveBeenCalled();
  });
});
