import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "../test/backend";
import { renderApp } from "../test/renderApp";
import { server } from "../test/server";
import { saveSession } from "../core/session/sessionStore";

// The chat surface fails while rendering; everything else is the real code.
vi.mock("../chat", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../chat")>()),
  ChatView: () => {
    throw new Error("Chat view failed");
  },
}));

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  vi.spyOn(console, "error").mockImplementation(() => {});
  server.use(
    ...signedInBackend(meRecord({ role: "attorney" })),
    http.get("*/api/cases", () => HttpResponse.json([{ id: 12, case_caption: "Doe v. Roe" }])),
    http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
  );
});
afterEach(() => {
  server.resetHandlers();
  vi.restoreAllMocks();
});
afterAll(() => server.close());

describe("a surface's error boundary", () => {
  it("shows the failure on its own route and the next surface after navigating away", async () => {
    renderApp("/chat");
    expect(await screen.findByText("Chat view failed")).toBeVisible();
    expect(screen.getByText("Something went wrong")).toBeVisible();

    await userEvent.click(screen.getByRole("link", { name: "Cases" }));
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeVisible();
    expect(screen.queryByText("Something went wrong")).toBeNull();

    await userEvent.click(screen.getByRole("link", { name: "Chat" }));
    expect(await screen.findByText("Chat view failed")).toBeVisible();
  });
});
