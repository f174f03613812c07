import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { fetchDocumentText } from "./documentText";

let events: { name: string; metadata: Record<string, unknown> }[];

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  events = [];
  server.use(
    http.post("*/api/telemetry/perf", async ({ request }) => {
      events.push(...((await request.json()) as { events: typeof events }).events);
      return new HttpResponse(null, { status: 202 });
    }),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const settle = () => new Promise((resolve) => setTimeout(resolve, 50));

describe("fetchDocumentText", () => {
  it.each([
    ["a 404", () => HttpResponse.json({ detail: "Document not found" }, { status: 404 }), 404],
    ["a network failure", () => HttpResponse.error(), "network_error"],
  ])("reports %s with its status and the asking view", async (_name, answer, status) => {
    server.use(http.get("*/api/chat/document/5/text", answer));
    await expect(fetchDocumentText(5, { source: "citation_viewer" })).rejects.toBeDefined();
    await settle();
    expect(events).toEqual([
      expect.objectContaining({
        name: "document.text",
        metadata: { document_id: 5, status, source: "citation_viewer" },
      }),
    ]);
  });

  it("sends the bearer token and reports nothing for the preview pane's read", async () => {
    let authorization: string | null = null;
    server.use(
      http.get("*/api/chat/document/5/text", ({ request }) => {
        authorization = request.headers.get("Authorization");
        return HttpResponse.json({ detail: "gone" }, { status: 500 });
      }),
    );
    await expect(fetchDocumentText(5)).rejects.toMatchObject({ status: 500 });
    await settle();
    expect(authorization).toMatch(/^Bearer /);
    expect(events).toEqual([]);
  });
});
