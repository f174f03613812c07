import { describe, expect, it } from "vitest";
import { humanizeActionError } from "./humanizeActionError";

describe("humanizeActionError", () => {
  it.each<[string | null, string, boolean]>([
    [null, "Something went wrong. Please try again.", false],
    ["   ", "Something went wrong. Please try again.", false],
    [
      "upstream claude_api_error 529",
      "The AI extraction service rejected this request. Try again, or re-upload the source file.",
      true,
    ],
    [
      "Request timed out after 30s",
      "The request timed out before the service responded. Try again in a moment.",
      true,
    ],
    [
      "httpx.ReadError: eof",
      "The request timed out before the service responded. Try again in a moment.",
      true,
    ],
    [
      "stage intelligence_failed",
      "Intelligence processing failed for this document. Try again, or re-upload the source file.",
      true,
    ],
    [
      "OCR produced nothing",
      "Text could not be extracted from this document. Re-upload a clearer copy of the source file.",
      true,
    ],
    [
      "reason: no_text",
      "Text could not be extracted from this document. Re-upload a clearer copy of the source file.",
      true,
    ],
    [
      "the page has no text",
      "Text could not be extracted from this document. Re-upload a clearer copy of the source file.",
      true,
    ],
    [
      "Conflict: version moved",
      "This item changed since the page loaded. Refresh and try again.",
      true,
    ],
    ["Forbidden", "You do not have permission to perform this action.", true],
    [
      "Case not found",
      "This item could no longer be found — it may have already been processed.",
      true,
    ],
    ["Retry error: 500", "The server encountered an internal error. Try again in a moment.", true],
    ["Bad Gateway", "The server is temporarily unreachable. Try again in a moment.", true],
    ["Retry error: 503", "The service is temporarily unavailable. Try again shortly.", true],
    [
      "Retry error: 504",
      "The request timed out waiting for the server. Try again in a moment.",
      true,
    ],
    [
      "TypeError: Failed to fetch",
      "Could not reach the server. Check your connection and try again.",
      true,
    ],
    ["The document is already dismissed.", "The document is already dismissed.", false],
    [
      'ValueError("bad input")',
      "The action could not be completed. See technical details below.",
      true,
    ],
    ["x".repeat(141), "The action could not be completed. See technical details below.", true],
    [
      "Manifest error: 404",
      "This item could no longer be found — it may have already been processed.",
      true,
    ],
    [
      "The folder holds ".padEnd(200, "x"),
      "The action could not be completed. See technical details below.",
      true,
    ],
    ["x".repeat(140), "x".repeat(140), false],
    ["Document #1500 retry refused", "Document #1500 retry refused", false],
  ])("%s", (text, summary, hasDetail) => {
    const result = humanizeActionError(text);
    expect(result.summary).toBe(summary);
    expect(result.detail).toBe(hasDetail ? text!.trim() : null);
  });
});
