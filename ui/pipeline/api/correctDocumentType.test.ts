import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { correctDocumentType, correctionFailureMessage } from "./correctDocumentType";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("correctDocumentType", () => {
  let session: ReturnType<typeof storedSession>;
  beforeEach(() => {
    session = storedSession();
    saveSession(session);
  });

  it("patches the type with the correction source and the bearer token", async () => {
    const seen: { body: unknown; authorization: string | null; type: string | null }[] = [];
    const answer = {
      document_id: 41,
      document_type: "bill_of_particulars",
      previous_type: "complaint",
      intelligence_deleted: { document_intelligence: 1 },
      reextraction_scheduled: true,
      reextraction_runner: "job_queue",
    };
    server.use(
      http.patch("*/api/pipeline/document/41/type", async ({ request }) => {
        seen.push({
          body: await request.json(),
          authorization: request.headers.get("Authorization"),
          type: request.headers.get("Content-Type"),
        });
        return HttpResponse.json(answer);
      }),
    );
    await expect(correctDocumentType(41, "bill_of_particulars")).resolves.toEqual(answer);
    expect(seen).toEqual([
      {
        body: { document_type: "bill_of_particulars", source: "correct" },
        authorization: `Bearer ${session.access_token}`,
        type: "application/json",
      },
    ]);
  });

  it.each([
    [
      "the body's detail",
      422,
      { detail: "Unknown document type: bop" },
      "Unknown document type: bop",
    ],
    ["the failure's own message", 500, {}, "Document type error: 500"],
  ])("fails with %s", async (_name, status, body, message) => {
    server.use(
      http.patch("*/api/pipeline/document/41/type", () => HttpResponse.json(body, { status })),
    );
    await expect(correctDocumentType(41, "bop")).rejects.toMatchObject({ message, status });
  });

  it("fails with the network failure's message when no answer arrives", async () => {
    server.use(http.patch("*/api/pipeline/document/41/type", () => HttpResponse.error()));
    const failure = await correctDocumentType(41, "answer").catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(Error);
    expect((failure as Error).message).toBe("Failed to fetch");
  });
});

describe("correctionFailureMessage", () => {
  it.each([
    [new TypeError("Failed to fetch"), "Failed to fetch"],
    [new DOMException("signal timed out", "TimeoutError"), "signal timed out"],
    [new Error(""), "Network error"],
    ["offline", "Network error"],
    [undefined, "Network error"],
  ])("%s reads %j", (error, message) => {
    expect(correctionFailureMessage(error)).toBe(message);
  });
});
