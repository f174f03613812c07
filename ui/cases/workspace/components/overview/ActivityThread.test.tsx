import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery, testQueryClient } from "@/test/queryClient";
import { server } from "@/test/server";
import { queryKeys } from "@/core/queryKeys";
import { saveSession } from "@/core/session/sessionStore";
import { ActivityThread } from "./ActivityThread";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const message = (id: number, unread = false) => ({
  kind: "message",
  id,
  unread,
  author: { name: "Ana Ortiz", email: "ana@firm.test" },
  at: "2026-03-04T15:00:00Z",
  body: `message ${id}`,
  attachments: [],
});

function threadBackend(thread: Record<string, unknown>) {
  const marks: number[] = [];
  const posts: Record<string, unknown>[] = [];
  let postStatus = 503;
  server.use(
    http.get("*/api/cases/:id/messages", () => HttpResponse.json(thread)),
    http.post("*/api/cases/:id/messages/read", ({ params }) => {
      marks.push(Number(params.id));
      return HttpResponse.json({ ok: true });
    }),
    http.post("*/api/cases/:id/messages", async ({ request }) => {
      posts.push((await request.json()) as Record<string, unknown>);
      if (postStatus === 0) return HttpResponse.error();
      return HttpResponse.json({ detail: "Mail relay down" }, { status: postStatus });
    }),
  );
  return {
    marks,
    posts,
    answerPostsWith: (status: number) => {
      postStatus = status;
    },
  };
}

const composer = () =>
  screen.getByPlaceholderText("Message the case team… (@name mentions someone)");

describe("ActivityThread", () => {
  it("marks a verified thread with an unread message read once, and not again on reload", async () => {
    const backend = threadBackend({ case_id: 12, entries: [message(1, true)] });
    const onMarkedRead = vi.fn();
    const client = testQueryClient();
    client.setQueryData(queryKeys.messagesUnread(), { counts: { "12": 1 } });
    renderWithQuery(<ActivityThread caseId={12} readOnly={false} onMarkedRead={onMarkedRead} />, {
      client,
    });
    expect(await screen.findByText("message 1")).toBeVisible();
    await waitFor(() => expect(onMarkedRead).toHaveBeenCalledWith(12));
    // The portfolio's unread badges read their counts again.
    expect(client.getQueryState(queryKeys.messagesUnread())?.isInvalidated).toBe(true);
    await userEvent.click(screen.getByRole("button", { name: "Refresh thread" }));
    await screen.findByText("message 1");
    await new Promise((r) => setTimeout(r, 50));
    expect(backend.marks).toEqual([12]);
  });

  it("never marks read a thread bound to another case", async () => {
    const backend = threadBackend({ case_id: 99, entries: [message(1, true)] });
    renderWithQuery(<ActivityThread caseId={12} readOnly={false} />);
    expect(await screen.findByText("Could not load the thread")).toBeVisible();
    expect(screen.queryByText("message 1")).toBeNull();
    await new Promise((r) => setTimeout(r, 50));
    expect(backend.marks).toEqual([]);
  });

  it("marks the thread read once for a read-only viewer too, who still gets no composer", async () => {
    const backend = threadBackend({ case_id: 12, entries: [message(1, true)] });
    const onMarkedRead = vi.fn();
    renderWithQuery(<ActivityThread caseId={12} readOnly onMarkedRead={onMarkedRead} />);
    expect(await screen.findByText("message 1")).toBeVisible();
    await waitFor(() => expect(onMarkedRead).toHaveBeenCalledWith(12));
    await userEvent.click(screen.getByRole("button", { name: "Refresh thread" }));
    await screen.findByText("message 1");
    await new Promise((r) => setTimeout(r, 50));
    expect(backend.marks).toEqual([12]);
    expect(screen.queryByRole("button", { name: "Send" })).toBeNull();
    expect(screen.queryByRole("textbox", { name: "Message" })).toBeNull();
  });

  it("reuses the client key for an unchanged resend and makes a new one after an edit", async () => {
    const backend = threadBackend({ case_id: 12, entries: [] });
    backend.answerPostsWith(0);
    renderWithQuery(<ActivityThread caseId={12} readOnly={false} pinned={[8, 3, 8]} />);
    await screen.findByText(/conversation and activity live here/);
    await userEvent.type(composer(), "Deposition moved");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    await screen.findByText("Failed to fetch");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(backend.posts).toHaveLength(2));
    await userEvent.type(composer(), " to Friday");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    await waitFor(() => expect(backend.posts).toHaveLength(3));

    const [first, second, third] = backend.posts;
    expect(first).toEqual({
      body: "Deposition moved",
      reply_to_message_id: null,
      client_key: expect.any(String),
      document_references: [8, 3],
    });
    expect(second.client_key).toBe(first.client_key);
    expect(third.body).toBe("Deposition moved to Friday");
    expect(third.client_key).not.toBe(first.client_key);
    expect(composer()).toHaveValue("Deposition moved to Friday");
  });

  it.each([
    [
      Array.from({ length: 21 }, (_, i) => (i % 10) + 1),
      "A message can cite at most 20 documents. Unpin some and try again.",
    ],
    [
      [4, 2147483648],
      "A pinned document is not a valid document, so nothing was sent. Unpin it and try again.",
    ],
  ])("refuses to send with pinned %j", async (pinned, error) => {
    const backend = threadBackend({ case_id: 12, entries: [] });
    renderWithQuery(<ActivityThread caseId={12} readOnly={false} pinned={pinned} />);
    await screen.findByText(/conversation and activity live here/);
    await userEvent.type(composer(), "See these");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(await screen.findByText(error)).toBeVisible();
    expect(backend.posts).toEqual([]);
  });

  it("a send answered 403 empties the thread and reports the denial", async () => {
    const backend = threadBackend({ case_id: 12, entries: [message(1)] });
    backend.answerPostsWith(403);
    const onAccessDenied = vi.fn();
    renderWithQuery(
      <ActivityThread caseId={12} readOnly={false} onAccessDenied={onAccessDenied} />,
    );
    await screen.findByText("message 1");
    await userEvent.type(composer(), "Hello");
    await userEvent.click(screen.getByRole("button", { name: "Send" }));
    expect(
      await screen.findByText("This case activity is not available on your access."),
    ).toBeVisible();
    expect(screen.queryByText("message 1")).toBeNull();
    expect(onAccessDenied).toHaveBeenCalledTimes(1);
  });

  it("tells an unprovisioned service and offers no composer", async () => {
    server.use(http.get("*/api/cases/:id/messages", () => new HttpResponse(null, { status: 503 })));
    renderWithQuery(<ActivityThread caseId={12} readOnly={false} />);
    expect(
      await screen.findByText("Messaging is not provisioned in this environment yet."),
    ).toBeVisible();
    expect(screen.queryByRole("button", { name: "Send" })).toBeNull();
  });
});
