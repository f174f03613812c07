import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { installAuthFetch } from "@/core/session/authFetch";
import { saveSession } from "@/core/session/sessionStore";
import {
  QUERYABLE_POLL_MS,
  traceVerdict,
  waitUntilQueryable,
  type WaitClock,
} from "./documentTrace";
import { stageDocument, uploadDocument } from "./uploadDocument";
import {
  transportFailureMessage,
  uploadDocumentTracked,
  UploadError,
} from "./uploadDocumentTracked";
import type { DocumentTrace } from "./uploadTypes";

beforeAll(() => {
  server.listen({ onUnhandledRequest: "error" });
  // The plain uploads go out through the page's fetch, which carries the bearer token.
  installAuthFetch();
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

interface Perf {
  name: string;
  metadata: Record<string, unknown>;
}
let perf: Perf[];
let session: ReturnType<typeof storedSession>;
beforeEach(() => {
  session = storedSession();
  saveSession(session);
  perf = [];
  server.use(
    http.post("*/api/telemetry/perf", async ({ request }) => {
      const body = (await request.json()) as { events: Perf[] };
      perf.push(...body.events);
      return new HttpResponse(null, { status: 202 });
    }),
  );
});

const pdf = () => new File(["%PDF-1.7 body"], "Smith EBT.PDF", { type: "application/pdf" });

interface Seen {
  fields: Record<string, string>;
  fileName: string | null;
  authorization: string | null;
}

function uploadAnswering(status: number, body: string | object) {
  const seen: Seen[] = [];
  server.use(
    http.post("*/api/pipeline/upload", async ({ request }) => {
      const form = await request.formData();
      const fields: Record<string, string> = {};
      let fileName: string | null = null;
      form.forEach((value, key) => {
        if (typeof value === "string") fields[key] = value;
        else fileName = value.name;
      });
      seen.push({ fields, fileName, authorization: request.headers.get("Authorization") });
      return typeof body === "string"
        ? new HttpResponse(body, { status })
        : HttpResponse.json(body, { status });
    }),
  );
  return seen;
}

async function perfNamed(name: string): Promise<Perf> {
  await vi.waitFor(() => expect(perf.map((p) => p.name)).toContain(name));
  return perf.find((p) => p.name === name)!;
}

describe("plain and staged uploads", () => {
  it("sends the form, with mode only when staging, and times every answer", async () => {
    const seen = uploadAnswering(200, { status: "processing", document_id: 9 });
    await expect(uploadDocument(pdf(), 41)).resolves.toEqual({
      status: "processing",
      document_id: 9,
    });
    await expect(stageDocument(pdf(), 41, "L_Drive")).resolves.toMatchObject({ document_id: 9 });
    expect(seen).toEqual([
      {
        fields: { case_id: "41", source: "Manual_Upload" },
        fileName: expect.any(String), // the test runtime drops multipart file names
        authorization: `Bearer ${session.access_token}`,
      },
      {
        fields: { case_id: "41", source: "L_Drive", mode: "stage" },
        fileName: expect.any(String), // the test runtime drops multipart file names
        authorization: `Bearer ${session.access_token}`,
      },
    ]);
    expect((await perfNamed("document.upload.inline")).metadata).toEqual({
      case_id: "41",
      status: 200,
      ext: ".pdf",
      size_mb: 0,
    });
    await perfNamed("document.upload.stage");
  });

  it.each<[string, number, object, string]>([
    ["the service's detail", 422, { detail: "File is empty." }, "File is empty."],
    ["the status without one", 500, {}, "Upload error: 500"],
  ])("fails with %s", async (_what, status, body, message) => {
    uploadAnswering(status, body);
    await expect(uploadDocument(pdf(), 41)).rejects.toMatchObject({ message, status });
  });
});

describe("tracked upload", () => {
  it("sends the tracked form with the bearer token and resolves with the answer", async () => {
    const seen = uploadAnswering(200, { status: "skipped", existing_document_id: 5 });
    const answer = await uploadDocumentTracked(pdf(), 41, { allowOverwrite: true });
    expect(answer).toEqual({ status: "skipped", existing_document_id: 5 });
    expect(seen[0].fields).toEqual({
      case_id: "41",
      source: "Manual_Upload",
      mode: "process",
      allow_overwrite: "true",
    });
    expect(seen[0].authorization).toBe(`Bearer ${session.access_token}`);
    const event = await perfNamed("document.upload.accepted");
    expect(event.metadata).toMatchObject({
      case_id: "41",
      status: 200,
      mode: "process",
      document_id: 5,
      upload_status: "skipped",
    });
  });

  it.each<[string, number, string | object, string, string]>([
    [
      "a refusal with detail",
      413,
      { detail: "The file is larger than 100 MB." },
      "http",
      "The file is larger than 100 MB.",
    ],
    ["a refusal without detail", 503, {}, "http", "Upload error: 503"],
    ["an answer that is not JSON", 502, "<html>Bad gateway</html>", "parse", "Upload error: 502"],
  ])("fails on %s", async (_what, status, body, kind, message) => {
    uploadAnswering(status, body);
    const failure = await uploadDocumentTracked(pdf(), 41).catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(UploadError);
    expect(failure).toMatchObject({ kind, message, status });
  });

  it("tells a dropped connection and a cancelled upload apart", async () => {
    server.use(http.post("*/api/pipeline/upload", () => HttpResponse.error()));
    await expect(uploadDocumentTracked(pdf(), 41)).rejects.toMatchObject({ kind: "network" });
    expect((await perfNamed("document.upload.accepted")).metadata).toMatchObject({
      status: "network_error",
    });
    const controller = new AbortController();
    controller.abort();
    await expect(
      uploadDocumentTracked(pdf(), 41, { signal: controller.signal }),
    ).rejects.toMatchObject({ kind: "aborted", message: "Upload cancelled" });
  });

  it.each<["network" | "timeout" | "aborted", boolean, string]>([
    ["network", false, "Network error — the connection dropped during upload."],
    ["network", true, "The file finished uploading but the server never confirmed it."],
    ["timeout", false, "The upload timed out before it could finish."],
    [
      "timeout",
      true,
      "The file finished uploading but the server is taking too long to confirm it.",
    ],
    ["aborted", true, "Upload cancelled"],
  ])("%s after all bytes sent: %s", (kind, complete, message) =>
    expect(transportFailureMessage(kind, complete)).toBe(message),
  );
});

describe("waiting until queryable", () => {
  it.each<[string, DocumentTrace, string]>([
    ["indexed", { status: "complete", indexing: { status: "queryable" } }, "queryable"],
    ["flagged queryable", { status: "complete", queryable: true }, "queryable"],
    ["finished without text", { status: "complete", indexing: { status: "no_text" } }, "queryable"],
    ["still processing", { status: "processing", indexing: { status: "pending" } }, "waiting"],
    [
      "queryable but its supersession pending",
      {
        status: "complete",
        indexing: { status: "queryable" },
        supersession: { status: "pending" },
      },
      "waiting",
    ],
    [
      "queryable and applied",
      {
        status: "complete",
        indexing: { status: "queryable" },
        supersession: { status: "applied" },
      },
      "queryable",
    ],
    ["failed", { status: "failed", error: "The PDF is encrypted." }, "failed"],
    [
      "a refused supersession",
      { status: "complete", supersession: { status: "refused" } },
      "failed",
    ],
  ])("a trace %s is %s", (_what, trace, kind) => expect(traceVerdict(trace).kind).toBe(kind));

  function fakeClock(): WaitClock & { slept: number } {
    let t = 0;
    const clock = {
      slept: 0,
      now: () => t,
      sleep: async (ms: number) => {
        clock.slept += 1;
        t += ms;
      },
    };
    return clock;
  }

  it("polls every 3 s until the document is queryable", async () => {
    const traces: DocumentTrace[] = [
      { status: "processing" },
      { status: "complete", indexing: { status: "queryable", chunk_count: 4 } },
    ];
    const clock = fakeClock();
    const result = await waitUntilQueryable(7, clock, async () => traces.shift()!);
    expect(result).toEqual({
      outcome: "queryable",
      trace: expect.objectContaining({ status: "complete" }),
    });
    expect(clock.slept).toBe(1);
    expect(clock.now()).toBe(QUERYABLE_POLL_MS);
  });

  it("ends unconfirmed at five failed reads in a row, and after five minutes", async () => {
    let reads = 0;
    const failing = async () => {
      reads += 1;
      throw new Error("offline");
    };
    await expect(waitUntilQueryable(7, fakeClock(), failing)).resolves.toEqual({
      outcome: "unconfirmed",
    });
    expect(reads).toBe(5);
    const clock = fakeClock();
    await expect(
      waitUntilQueryable(7, clock, async () => ({ status: "processing" })),
    ).resolves.toEqual({ outcome: "unconfirmed" });
    expect(clock.slept).toBe(100);
  });

  it("fails with the trace's error, and reads the real trace endpoint", async () => {
    server.use(
      http.get("*/api/pipeline/trace/7", () =>
        HttpResponse.json({ status: "failed", error: "The PDF is encrypted." }),
      ),
    );
    await expect(waitUntilQueryable(7, fakeClock())).rejects.toThrow("The PDF is encrypted.");
  });
});
