import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { server } from "@/test/server";
import { ChatRefusal } from "./chatRefusal";
import { chatRequestBody, streamChat, type StreamHandlers } from "./streamChat";

const perf = vi.hoisted(() => ({
  events: [] as { name: string; metadata: Record<string, unknown> }[],
}));
vi.mock("@/core/telemetry/perf", async (importOriginal) => {
  const original = await importOriginal<typeof import("@/core/telemetry/perf")>();
  return {
    ...original,
    recordPerf: (name: string, _start: number, metadata: Record<string, unknown>) => {
      perf.events.push({ name, metadata });
      return null;
    },
  };
});

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  perf.events = [];
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const encoder = new TextEncoder();
const block = (event: string, data: unknown) =>
  `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;

/** Serves the stream as exactly these byte chunks, in order. */
function serveChunks(chunks: (string | Uint8Array)[], status = 200) {
  const seen: { body: unknown }[] = [];
  server.use(
    http.post("*/api/chat/stream", async ({ request }) => {
      seen.push({ body: await request.json() });
      const stream = new ReadableStream<Uint8Array>({
        async start(controller) {
          for (const chunk of chunks) {
            controller.enqueue(typeof chunk === "string" ? encoder.encode(chunk) : chunk);
            await new Promise((r) => setTimeout(r, 1));
          }
          controller.close();
        },
      });
      return new HttpResponse(stream, { status, headers: { "Content-Type": "text/event-stream" } });
    }),
  );
  return seen;
}

interface Collected {
  calls: [string, unknown][];
  errors: Error[];
  settled: Promise<void>;
}

/** Runs one request and collects every handler call until `done`, `error` or the time limit. */
function collect(
  request = { query: "q" },
  untilEnd = true,
): Collected & { handle: AbortController } {
  const calls: [string, unknown][] = [];
  const errors: Error[] = [];
  let finish: () => void = () => {};
  const settled = new Promise<void>((resolve) => {
    finish = resolve;
    setTimeout(resolve, 500);
  });
  const handlers: StreamHandlers = {
    onToken: (t) => calls.push(["token", t]),
    onStatus: (r) => calls.push(["status", r]),
    onRoute: (r) => calls.push(["route", r]),
    onSiloActivity: (r) => calls.push(["silo_activity", r]),
    onCorrectionProposal: (r) => calls.push(["correction_proposal", r]),
    onDone: (r) => {
      calls.push(["done", r]);
      if (!untilEnd) finish();
    },
    onError: (e) => {
      calls.push(["error", e.message]);
      errors.push(e);
      finish();
    },
  };
  const handle = streamChat(request, handlers);
  return { calls, errors, settled, handle };
}

const INTERRUPTED_NO_TOKEN = "The answer stream ended before it returned a response. Please retry.";
const INTERRUPTED_TOKEN =
  "The answer stream was interrupted before it finished. I kept the partial answer; retry for a complete response.";

describe("streamChat framing", () => {
  it("reads a block split across chunks and a character split across chunks", async () => {
    const bytes = encoder.encode(block("token", { text: "§ café — ok" }));
    const cut = bytes.indexOf(0xc3) + 1; // inside the two bytes of "é"
    const done = block("done", { full_text: "x" });
    serveChunks([
      bytes.slice(0, 5),
      bytes.slice(5, cut),
      bytes.slice(cut),
      done.slice(0, 9),
      done.slice(9),
    ]);
    const { calls, settled } = collect();
    await settled;
    expect(calls).toEqual([
      ["token", "§ café — ok"],
      ["done", { full_text: "x" }],
    ]);
  });

  it.each([
    ["CRLF-separated blocks", 'event: token\r\ndata: {"text":"a"}\r\n\r\n', []],
    ["a block without event:", 'data: {"text":"a"}\n\n', []],
    ["a block without data:", "event: token\n\n", []],
    ["an unknown event", 'event: heartbeat\ndata: {"x":1}\n\n', []],
    [
      "two data: lines (the last wins)",
      'event: token\ndata: {"text":"first"}\ndata: {"text":"last"}\n\n',
      [["token", "last"]],
    ],
    ["malformed JSON, skipped", "event: token\ndata: {nope\n\n", []],
  ])("%s", async (_name, text, expected) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    serveChunks([text, block("done", { full_text: "" })]);
    const { calls, settled } = collect();
    await settled;
    expect(calls.filter(([kind]) => kind !== "done")).toEqual(expected);
    expect(calls.at(-1)?.[0]).toBe("done");
  });

  it("drops a last block without its empty line and reports the interruption", async () => {
    serveChunks([block("token", { text: "partial" }), 'event: done\ndata: {"full_text":"x"}\n']);
    const { calls, settled } = collect();
    await settled;
    expect(calls).toEqual([
      ["token", "partial"],
      ["error", INTERRUPTED_TOKEN],
    ]);
    expect(perf.events.at(-1)).toMatchObject({
      name: "chat.stream.error",
      metadata: { status: "interrupted", saw_token: true },
    });
  });

  it("reports a stream that ends before any token", async () => {
    serveChunks([block("status", { stage: "assembling_context" })]);
    const { calls, settled } = collect();
    await settled;
    expect(calls.at(-1)).toEqual(["error", INTERRUPTED_NO_TOKEN]);
  });

  it("goes on reading after done and dispatches later events", async () => {
    serveChunks([block("done", { full_text: "a" }), block("token", { text: "late" })]);
    const { calls, settled } = collect();
    await settled;
    expect(calls).toEqual([
      ["done", { full_text: "a" }],
      ["token", "late"],
    ]);
  });
});

describe("streamChat failures", () => {
  it.each([
    ["the body's detail", 403, { detail: "Not your case" }, "Not your case", true],
    [
      "a refused question's detail",
      422,
      { detail: "The question is too long." },
      "The question is too long.",
      true,
    ],
    ["the status without a detail", 502, "not json", "Stream error: 502", false],
    ["a 4xx without a detail", 400, { detail: "  " }, "Stream error: 400", false],
    [
      "a service failure's detail",
      500,
      { detail: "database is locked" },
      "database is locked",
      false,
    ],
  ])("an HTTP failure reports %s", async (_name, status, body, message, refused) => {
    server.use(
      http.post("*/api/chat/stream", () =>
        typeof body === "string"
          ? new HttpResponse(body, { status })
          : HttpResponse.json(body, { status }),
      ),
    );
    const { calls, errors, settled } = collect();
    await settled;
    expect(calls).toEqual([["error", message]]);
    expect(errors[0] instanceof ChatRefusal).toBe(refused);
    expect(perf.events).toEqual([
      expect.objectContaining({
        name: "chat.stream.error",
        metadata: expect.objectContaining({ status }),
      }),
    ]);
  });

  it("passes on an error event's message", async () => {
    serveChunks([
      block("route", { route: "r", provider: "p", model: "m" }),
      block("error", { message: "Model failed" }),
    ]);
    const { calls, settled } = collect();
    await settled;
    expect(calls.at(-1)).toEqual(["error", "Model failed"]);
    expect(perf.events.at(-1)?.metadata).toMatchObject({
      status: "sse_error",
      route: "r",
      provider: "p",
      message: "Model failed",
    });
  });

  it("is silent when aborted while reading", async () => {
    server.use(
      http.post("*/api/chat/stream", () => {
        const stream = new ReadableStream<Uint8Array>({
          start(controller) {
            controller.enqueue(encoder.encode(block("token", { text: "a" })));
          },
        });
        return new HttpResponse(stream);
      }),
    );
    const { calls, handle } = collect();
    await vi.waitFor(() => expect(calls).toEqual([["token", "a"]]));
    const before = perf.events.length;
    handle.abort();
    await new Promise((r) => setTimeout(r, 50));
    expect(calls).toEqual([["token", "a"]]);
    expect(perf.events.length).toBe(before);
  });
});

describe("streamChat request and telemetry", () => {
  it("sends case_id '42' as a number, leaves empty lists out and reports the text '42'", async () => {
    const seen = serveChunks([
      block("status", { stage: "querying_model", context_tokens: 900 }),
      block("route", { route: "extractive", provider: "local", model: "m1" }),
      block("token", { text: "a" }),
      block("done", { full_text: "a", citations: [{ document_id: 1 }] }),
    ]);
    const { settled } = collect(
      { query: "q", case_id: "42", armed_silos: [], document_ids: [] } as never,
      false,
    );
    await settled;
    expect(seen[0].body).toEqual({
      query: "q",
      scope: "cross_portfolio",
      model: "fast",
      response_mode: "targeted",
      include_brevholt: false,
      case_id: 42,
    });
    expect(perf.events.map((e) => e.name)).toEqual([
      "chat.stream.first_status",
      "chat.stream.first_token",
      "chat.stream.done",
    ]);
    for (const event of perf.events) expect(event.metadata.case_id).toBe("42");
    expect(perf.events[1].metadata).toMatchObject({
      route: "extractive",
      provider: "local",
      context_tokens: 900,
    });
    expect(perf.events[2].metadata).toMatchObject({
      route: "extractive",
      model: "m1",
      context_tokens: 900,
      citation_count: 1,
    });
  });

  it("orders the body's members and keeps non-empty optional ones", () => {
    const body = chatRequestBody({
      query: "q",
      scope: "within_case",
      response_mode: "full",
      armed_silos: ["docket"],
      case_id: 7,
      conversation_id: "c1",
      document_ids: [3, 4],
    });
    expect(Object.keys(body)).toEqual([
      "query",
      "scope",
      "model",
      "response_mode",
      "include_brevholt",
      "armed_silos",
      "case_id",
      "conversation_id",
      "document_ids",
    ]);
    expect(chatRequestBody({ query: "q", conversation_id: "" })).not.toHaveProperty(
      "conversation_id",
    );
  });
});
