import { evidenceTrace, type CitationRecord } from "@/chat";
import { citationPassage, collapseWhitespace, finiteOrNull, qualityOf } from "./citationText";

/** Extracted text around a located passage. */
export interface TextWindow {
  before: string;
  match: string;
  after: string;
}

export const WINDOW_CONTEXT = 500;
/** A passage not found whole is looked up by this many leading characters. */
export const PASSAGE_PREFIX = 90;

function windowAround(text: string, start: number, end: number): TextWindow {
  return {
    before: text.slice(Math.max(0, start - WINDOW_CONTEXT), start),
    match: text.slice(start, end),
    after: text.slice(end, end + WINDOW_CONTEXT),
  };
}

/** The window at the citation's character range, when the range lies in the text. */
export function locatorWindow(text: string, start: unknown, end: unknown): TextWindow | null {
  const s = finiteOrNull(start);
  const e = finiteOrNull(end);
  if (text === "" || s === null || e === null) return null;
  if (s < 0 || s >= text.length || e <= s) return null;
  return windowAround(text, s, Math.min(e, text.length));
}

/** The window around the citation's passage found in the text, ignoring case. */
export function passageWindow(text: string, passage: string): TextWindow | null {
  if (text === "" || passage === "") return null;
  const haystack = text.toLowerCase();
  let needle = passage.toLowerCase();
  let at = haystack.indexOf(needle);
  if (at < 0 && passage.length > PASSAGE_PREFIX) {
    needle = needle.slice(0, PASSAGE_PREFIX);
    at = haystack.indexOf(needle);
  }
  return at < 0 ? null : windowAround(text, at, at + needle.length);
}

/** Everything the receipt derives from the citation and the document's extracted text. */
export interface ReceiptText {
  window: TextWindow | null;
  locatorText: string;
  shownPassage: string | null;
  issueP: string;
  issueL: string;
  passageQuality: string;
  noisyNotice: string;
}

export function receiptText(citation: CitationRecord, text: string): ReceiptText {
  const passage = citationPassage(citation);
  const location = evidenceTrace.sourceLocation(citation);
  const locator = locatorWindow(text, location?.char_start, location?.char_end);
  const window = locator ?? passageWindow(text, passage);
  const locatorText = locator ? collapseWhitespace(locator.match) : "";
  const issueP = passage !== "" ? qualityOf(passage) : "";
  const issueL = locatorText !== "" ? qualityOf(locatorText) : "";

  let shownPassage: string | null = null;
  if (passage !== "" && issueP === "") shownPassage = passage;
  else if (locatorText !== "" && issueL === "") shownPassage = locatorText;

  let quality: string;
  if (issueP || issueL) quality = issueP || issueL || "noisy text";
  else if (shownPassage !== null) {
    quality = passage === "" ? "reconstructed from locator" : "readable passage";
  } else quality = "not aligned";

  return {
    window,
    locatorText,
    shownPassage,
    issueP,
    issueL,
    passageQuality: quality,
    noisyNotice: `Evidence text is ${issueP || issueL || "noisy"}. Use the document location for verification.`,
  };
}

const present = (value: unknown) => value !== undefined && value !== null && value !== "";

function range(prefix: string, start: unknown, end: unknown): string {
  return present(end) && String(end) !== String(start)
    ? `${prefix}${start}-${end}`
    : `${prefix}${start}`;
}

/** The "Where to find it" chips. */
export function whereChips(
  citation: CitationRecord,
  viewerDocumentId: number | null,
  citedPage: number | null,
): string[] {
  const location = evidenceTrace.sourceLocation(citation);
  const chips: string[] = [];
  const documentId = present(citation.document_id) ? citation.document_id : viewerDocumentId;
  if (present(documentId)) chips.push(`Doc #${documentId}`);
  if (present(location?.page_start)) {
    chips.push(range("p.", location?.page_start, location?.page_end));
  } else if (present(citation.page)) {
    chips.push(`p.${citation.page}`);
  } else if (citedPage !== null) {
    chips.push(`p.${citedPage} inferred`);
  }
  if (present(location?.bates_start)) {
    chips.push(range("Bates ", location?.bates_start, location?.bates_end));
  }
  if (present(citation.chunk_index)) chips.push(`Chunk ${citation.chunk_index}`);
  if (present(location?.line_start)) {
    chips.push(range("Text lines ", location?.line_start, location?.line_end));
  }
  return chips;
}

/** How the character range was located, or null without that information. */
export function locatorConfidenceLine(citation: CitationRecord): string | null {
  const value = evidenceTrace.sourceLocation(citation)?.confidence?.char_offsets;
  if (value === undefined || value === null || value === "") return null;
  if (value === "exact") return "Exact text match";
  if (value === "normalized_whitespace") return "Whitespace-normalized text match";
  return `Text location: ${String(value).replace(/_/g, " ")}`;
}

/** "<n> row" / "<n> rows" of extraction references, else "none". */
export function dataRowsText(count: number): string {
  if (count <= 0) return "none";
  return count === 1 ? "1 row" : `${count} rows`;
}

interface ExtractionRef {
  table?: unknown;
  row_id?: unknown;
  cite?: unknown;
}

/** One audit line per extraction reference: table, "#" and row id, then its cite. */
export function extractionLines(refs: readonly unknown[]): string[] {
  return refs.map((ref) => {
    const r = (ref && typeof ref === "object" ? ref : {}) as ExtractionRef;
    const head = `${present(r.table) ? String(r.table) : ""}#${present(r.row_id) ? String(r.row_id) : ""}`;
    return present(r.cite) ? `${head} ${String(r.cite)}` : head;
  });
}

interface ModelRunRecord {
  provider?: unknown;
  model?: unknown;
  route?: unknown;
  context_tokens?: unknown;
}

/** "provider / model / route" (those present), then " · <n> ctx" when the token count is known. */
export function modelRunLine(run: unknown): string | null {
  if (!run || typeof run !== "object") return null;
  const r = run as ModelRunRecord;
  const names = [r.provider, r.model, r.route].filter(present).map(String).join(" / ");
  const tokens = finiteOrNull(r.context_tokens);
  const line = tokens !== null ? `${names} · ${tokens} ctx` : names;
  return line === "" ? null : line;
}
