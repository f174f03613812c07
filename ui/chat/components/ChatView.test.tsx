import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter, Route, Routes } from "react-router";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { renderWithQuery } from "@/test/queryClient";
import { LocationProbe } from "@/test/renderApp";
import { server } from "@/test/server";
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

/** The conversation ids read from the service, answered by `answer`. */
let conversationReads: string[];
function storedConversation(answer: () => Response) {
  server.use(
    http.get("*/api/chat/conversations/:id", ({ params }) => {
      conversationReads.push(String(params.id));
      return answer();
    }),
  );
}

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  calls.length = 0;
  access.readOnly = false;
  conversationReads = [];
  useChatStore.setState(initialChatState());
  server.use(
    http.get("*/api/silos", () => HttpResponse.json({ silos: [] })),
    http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function renderAt(path: string) {
  return renderWithQuery(
    <MemoryRouter initialEntries={[path]}>
      <Routes>
        <Route path="/chat" element={<ChatView />} />
        <Route path="/chat/:conversationId" element={<ChatView />} />
      </Routes>
      <LocationProbe />
    </MemoryRouter>,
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

  it("opens a cited document in the viewer dialog at its passage, and closes it", async () => {
    const quote = "The plaintiff was standing on the third rung of the ladder when it shifted.";
    server.use(
      http.get("*/api/pipeline/document/7/url", () =>
        HttpResponse.json({
          url: "/api/pipeline/document/7/content",
          content_type: "text/plain",
          filename: "foreman-notes.txt",
        }),
      ),
      http.get("*/api/chat/document/7/text", () =>
        HttpResponse.json({ document_id: 7, text: `Notes of the foreman.\n${quote}\nEnd.` }),
      ),
    );
    const open = vi.spyOn(window, "open");
    renderAt("/chat");
    await ask("What happened?");
    act(() =>
      calls[0].handlers.onDone?.({
        full_text: "He fell from the ladder [Doc #7 p.2].",
        citations: [{ document_id: 7, page: 2, quote, filename: "foreman-notes.txt" }],
        conversation_id: "c-1",
      }),
    );
    await userEvent.click(await screen.findByRole("button", { name: "#7 p.2" }));

    const viewer = await screen.findByRole("dialog", { name: "foreman-notes.txt" });
    expect(await within(viewer).findByText(/Notes of the foreman/)).toBeTruthy();
    await userEvent.click(within(viewer).getByRole("button", { name: "Show evidence" }));
    await waitFor(() => expect(viewer.querySelector("mark")?.textContent).toBe(quote));
    expect(open).not.toHaveBeenCalled();

    await userEvent.click(within(viewer).getByRole("button", { name: "Close viewer" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    open.mockRestore();
  });

  it.each([
    [
      "loads a stored conversation",
      () => HttpResponse.json({ messages: [{ role: "user", content: "Old question", id: "m1" }] }),
      "Old question",
    ],
    [
      "clears the chat when it is not found",
      () => HttpResponse.json({ detail: "Conversation not found" }, { status: 404 }),
      "Open a case or ask across the portfolio",
    ],
  ])("%s", async (_name, answer, text) => {
    useChatStore.setState({ messages: [{ role: "user", id: "u-1", content: "Leftover" }] });
    storedConversation(answer);
    renderAt("/chat/c-9");
    expect(await screen.findByText(text)).toBeTruthy();
    expect(conversationReads).toEqual(["c-9"]);
  });

  it("does not read again the conversation the chat already holds", async () => {
    useChatStore.setState({
      conversationId: "c-9",
      messages: [{ role: "user", id: "u-1", content: "Asked here" }],
    });
    storedConversation(() => HttpResponse.json({ messages: [] }));
    renderAt("/chat/c-9");
    await new Promise((r) => setTimeout(r, 50));
    expect(conversationReads).toEqual([]);
    expect(screen.getByText("Asked here")).toBeTruthy();
  });

  it("keeps the shown chat when a later answer names another conversation", async () => {
    storedConversation(() =>
      HttpResponse.json({ messages: [{ role: "user", content: "Old question", id: "m1" }] }),
    );
    renderAt("/chat/c-9");
    expect(await screen.findByText("Old question")).toBeTruthy();
    await ask("New?");
    act(() => calls[0].handlers.onDone?.({ full_text: "Fresh answer.", conversation_id: "c-10" }));
    await new Promise((r) => setTimeout(r, 50));
    expect(conversationReads).toEqual(["c-9"]);
    expect(screen.getByText("Fresh answer.")).toBeTruthy();
  });

  it("shows only its notice in read-only mode and reads nothing", async () => {
    access.readOnly = true;
    storedConversation(() => HttpResponse.json({ messages: [] }));
    renderAt("/chat/c-9");
    expect(
      screen.getByText("This access level is limited to authorized read surfaces."),
    ).toBeTruthy();
    expect(screen.queryByRole("textbox")).toBeNull();
    await new Promise((r) => setTimeout(r, 50));
    expect(conversationReads).toEqual([]);
  });
});
