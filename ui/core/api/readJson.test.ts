import { describe, expect, it } from "vitest";
import { ApiError } from "./ApiError";
import { listFromBody, readJsonOrThrow } from "./readJson";

function response(status: number, body: string, contentType = "application/json"): Response {
  return new Response(body, { status, headers: { "Content-Type": contentType } });
}

describe("readJsonOrThrow", () => {
  it("returns the decoded body of a 2xx response", async () => {
    await expect(readJsonOrThrow(response(200, '{"a":1}'), "Cases")).resolves.toEqual({ a: 1 });
  });

  it.each([
    ["detail of the body", 404, '{"detail":"Case not found"}', undefined, "Case not found"],
    ["label and status when detail is absent", 500, '{"error":"x"}', undefined, "Cases error: 500"],
    [
      "label and status when the body is not JSON",
      502,
      "<html>bad gateway</html>",
      undefined,
      "Cases error: 502",
    ],
    ["label and status when detail is empty", 400, '{"detail":""}', undefined, "Cases error: 400"],
    [
      "label and status when detail is not text",
      422,
      '{"detail":[{"loc":1}]}',
      undefined,
      "Cases error: 422",
    ],
    [
      "the caller's sentence over the generated text",
      503,
      "{}",
      "Could not save.",
      "Could not save.",
    ],
    ["detail over the caller's sentence", 401, '{"detail":"No."}', "Could not save.", "No."],
  ])("fails with the %s", async (_name, status, body, fallback, message) => {
    const error = await readJsonOrThrow(response(status, body), "Cases", fallback).catch((e) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message, status });
  });
});

describe("listFromBody", () => {
  it.each([
    ["a bare array", [1, 2], [1, 2]],
    ["the list under its key", { cases: [3] }, [3]],
    ["an object without the key", { items: [3] }, []],
    ["a key holding a non-list", { cases: "x" }, []],
    ["null", null, []],
    ["a scalar", 7, []],
  ])("accepts %s", (_name, body, expected) => {
    expect(listFromBody(body, "cases")).toEqual(expected);
  });
});
