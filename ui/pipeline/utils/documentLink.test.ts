import { describe, expect, it } from "vitest";
import {
  contentUrlDocumentId,
  hasPdfSignature,
  isOpenableExternalLink,
  isPreviewableType,
  normaliseContentType,
} from "./documentLink";

const ORIGIN = "https://app.example";

describe("contentUrlDocumentId", () => {
  it.each([
    ["a relative content path", "/api/pipeline/document/12/content", 12],
    [
      "an absolute content URL on another host",
      "https://api.example/api/pipeline/document/7/content",
      7,
    ],
    ["a query string", "/api/pipeline/document/12/content?sig=abc", null],
    ["an empty query", "/api/pipeline/document/12/content?", null],
    ["a fragment", "/api/pipeline/document/12/content#page=2", null],
    ["a leading zero", "/api/pipeline/document/012/content", null],
    ["a zero id", "/api/pipeline/document/0/content", null],
    ["a signed id", "/api/pipeline/document/-3/content", null],
    ["a trailing slash", "/api/pipeline/document/12/content/", null],
    ["another endpoint", "/api/pipeline/document/12/url", null],
    ["a storage link", "https://storage.example/bucket/12.pdf", null],
    ["an id beyond safe integers", "/api/pipeline/document/99999999999999999/content", null],
  ])("%s", (_name, link, expected) => {
    expect(contentUrlDocumentId(link, ORIGIN)).toBe(expected);
  });
});

describe("content types", () => {
  it.each([
    ["application/pdf", "application/pdf", true],
    [" Application/PDF ; charset=binary", "application/pdf", true],
    ["image/webp", "image/webp", true],
    ["image/svg+xml", "image/svg+xml", false],
    ["application/vnd.openxmlformats-officedocument.wordprocessingml.document", null, false],
    ["", "", false],
  ])("%j normalises and is previewable: %s", (raw, normalised, previewable) => {
    if (normalised !== null) expect(normaliseContentType(raw)).toBe(normalised);
    expect(isPreviewableType(raw)).toBe(previewable);
  });
});

describe("hasPdfSignature", () => {
  const bytes = (text: string) => new TextEncoder().encode(text);
  it.each([
    ["%PDF-1.7\n", true],
    ["%PDF", false],
    ["<html>%PDF-", false],
    ["%pdf-1.4", false],
  ])("%j → %s", (text, expected) => {
    expect(hasPdfSignature(bytes(text))).toBe(expected);
  });
});

describe("isOpenableExternalLink", () => {
  it.each([
    ["https://storage.example/a.pdf?sig=1", true],
    ["http://127.0.0.1:9000/a.pdf", true],
    ["javascript:alert(1)", false],
    ["data:application/pdf;base64,JVBERi0=", false],
    ["/relative/path.pdf", false],
  ])("%s → %s", (link, expected) => {
    expect(isOpenableExternalLink(link)).toBe(expected);
  });
});
