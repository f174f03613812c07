/** Where a citation sits in its document; every member optional. */
export interface SourceLocation {
  page_start?: number | null;
  page_end?: number | null;
  line_start?: number | null;
  line_end?: number | null;
  bates_start?: string | null;
  bates_end?: string | null;
  char_start?: number | null;
  char_end?: number | null;
  confidence?: { page_numbers?: string | null; char_offsets?: string | null } | null;
}

export interface EvidenceTrace {
  trace_status?: string | null;
  confidence?: {
    rerank_score?: unknown;
    retrieval?: unknown;
    cosine_similarity?: unknown;
  } | null;
  extraction_refs?: unknown;
  model_run?: unknown;
  assertion_text?: string | null;
  source?: { source_location?: SourceLocation | null } | null;
}

/** A source an answer or a viewer points to. */
export interface CitationRecord {
  document_id?: number | string | null;
  chunk_index?: number | null;
  page?: number | null;
  filename?: string | null;
  document_type?: string | null;
  document_date?: string | null;
  quote?: string | null;
  snippet?: string | null;
  passage?: string | null;
  excerpt?: string | null;
  source_locator?: SourceLocation | null;
  chunk_metadata?: { source_locator?: SourceLocation | null } | null;
  evidence_trace?: EvidenceTrace | null;
  rerank_score?: unknown;
  retrieval_confidence?: unknown;
  cosine_similarity?: unknown;
}

export type TraceStrength = "strong" | "repaired" | "document" | "weak" | "neutral";

export interface CitationSummary {
  total: number;
  traced: number;
  passage: number;
  extractionLinked: number;
  documentOnly: number;
  sourceLocated: number;
  exact: number;
  repaired: number;
  needsReview: number;
}

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

const present = (value: unknown) => value !== undefined && value !== null;
const nonEmpty = (value: unknown) => present(value) && value !== "";

export function evidenceTraceOf(citation: CitationRecord): EvidenceTrace | null {
  return isRecord(citation.evidence_trace) ? citation.evidence_trace : null;
}

export function traceStatus(citation: CitationRecord): string | null {
  const status = evidenceTraceOf(citation)?.trace_status;
  return typeof status === "string" && status !== "" ? status : null;
}

interface StatusText {
  label: string;
  description: string;
  strength: TraceStrength;
}

const STATUS_TEXTS: Record<string, StatusText> = {
  chunk_explicit: {
    label: "Cited passage",
    description: "The answer cited this exact passage.",
    strength: "strong",
  },
  page_explicit: {
    label: "Cited page",
    description: "The answer cited this page.",
    strength: "strong",
  },
  repaired_to_chunk: {
    label: "Nearest passage match",
    description: "The locator was repaired to the closest matching passage.",
    strength: "repaired",
  },
  chunk_missing: {
    label: "Needs review",
    description: "The cited chunk did not resolve and needs review.",
    strength: "weak",
  },
  document_only: {
    label: "Document named only",
    description: "The answer named the document, but not a passage.",
    strength: "document",
  },
};

const PASSAGE_CANDIDATE: StatusText = {
  label: "Passage candidate",
  description: "Passage available; locator confidence may be incomplete.",
  strength: "neutral",
};
const DOCUMENT_SOURCE: StatusText = {
  label: "Document source",
  description: "Document available; passage support is not yet shown.",
  strength: "neutral",
};

function statusText(citation: CitationRecord): StatusText {
  const status = traceStatus(citation);
  if (status && Object.hasOwn(STATUS_TEXTS, status)) return STATUS_TEXTS[status];
  if (nonEmpty(citation.snippet) || nonEmpty(citation.passage) || present(citation.chunk_index)) {
    return PASSAGE_CANDIDATE;
  }
  return DOCUMENT_SOURCE;
}

export const traceLabel = (c: CitationRecord) => statusText(c).label;
export const traceDescription = (c: CitationRecord) => statusText(c).description;
export const traceStrength = (c: CitationRecord): TraceStrength => statusText(c).strength;

export function citationConfidence(citation: CitationRecord): number | null {
  const confidence = evidenceTraceOf(citation)?.confidence;
  const candidates = [
    isRecord(confidence) ? confidence.rerank_score : undefined,
    isRecord(confidence) ? confidence.retrieval : undefined,
    isRecord(confidence) ? confidence.cosine_similarity : undefined,
    citation.rerank_score,
    citation.retrieval_confidence,
    citation.cosine_similarity,
  ];
  const first = candidates.find(present);
  if (first === undefined) return null;
  const n = Number(first);
  return Number.isFinite(n) ? n : null;
}

export function formatPercent(value: number | null | undefined): string | null {
  if (value === null || value === undefined || !Number.isFinite(value)) return null;
  return `${Math.floor(value * 100 + 0.5)}%`;
}

export function confidenceLabel(citation: CitationRecord): string {
  const percent = formatPercent(citationConfidence(citation));
  switch (traceStatus(citation)) {
    case "chunk_explicit":
      return "answer-cited passage";
    case "page_explicit":
      return "answer-cited page";
    case "repaired_to_chunk":
      return percent ? `nearest passage ${percent}` : "nearest passage";
    case "chunk_missing":
      return "needs review";
    case "document_only":
      return "document only";
    default:
      return percent ? `${percent} match` : "available";
  }
}

export function extractionRefs(citation: CitationRecord): unknown[] {
  const refs = evidenceTraceOf(citation)?.extraction_refs;
  return Array.isArray(refs) ? refs : [];
}

export function modelRun(citation: CitationRecord): unknown {
  return evidenceTraceOf(citation)?.model_run ?? null;
}

export function assertionText(citation: CitationRecord): string {
  const text = evidenceTraceOf(citation)?.assertion_text;
  return typeof text === "string" ? text : "";
}

export function sourceLocation(citation: CitationRecord): SourceLocation | null {
  const fromTrace = evidenceTraceOf(citation)?.source;
  if (isRecord(fromTrace) && isRecord(fromTrace.source_location)) {
    return fromTrace.source_location as SourceLocation;
  }
  if (isRecord(citation.source_locator)) return citation.source_locator;
  const meta = citation.chunk_metadata;
  if (isRecord(meta) && isRecord(meta.source_locator)) return meta.source_locator as SourceLocation;
  return null;
}

function range(prefix: string, start: unknown, end: unknown): string {
  return present(end) && end !== start ? `${prefix}${start}-${end}` : `${prefix}${start}`;
}

export function locatorParts(citation: CitationRecord): string[] {
  const loc = sourceLocation(citation);
  if (!loc) return [];
  const parts: string[] = [];
  if (present(loc.page_start)) parts.push(range("p.", loc.page_start, loc.page_end));
  if (present(loc.line_start)) parts.push(range("Text lines ", loc.line_start, loc.line_end));
  if (nonEmpty(loc.bates_start)) {
    parts.push(
      nonEmpty(loc.bates_end) && loc.bates_end !== loc.bates_start
        ? `Bates ${loc.bates_start}-${loc.bates_end}`
        : `Bates ${loc.bates_start}`,
    );
  }
  if (parts.length === 0 && present(loc.char_start) && present(loc.char_end)) {
    parts.push(`chars ${loc.char_start}-${loc.char_end}`);
  }
  return parts;
}

export const locatorText = (citation: CitationRecord) => locatorParts(citation).join(" · ");

const PAGE_MENTION = /(?<![\p{L}\p{N}_])(?:page|pg\.?|p\.)\s*#?\s*(\d{1,4})\b/iu;

export function inferredPage(citation: CitationRecord): number | null {
  const loc = sourceLocation(citation);
  const direct = Number(present(loc?.page_start) ? loc?.page_start : citation.page);
  if (
    (present(loc?.page_start) || present(citation.page)) &&
    Number.isFinite(direct) &&
    direct > 0
  ) {
    return direct;
  }
  const text = [
    citation.quote,
    citation.snippet,
    citation.passage,
    citation.excerpt,
    assertionText(citation),
  ]
    .filter((part) => typeof part === "string" && part !== "")
    .join(" ");
  const match = PAGE_MENTION.exec(text);
  if (!match) return null;
  const page = Number(match[1]);
  return page > 0 ? page : null;
}

export function locationBasis(citation: CitationRecord): string {
  const loc = sourceLocation(citation);
  if (loc && present(loc.page_start)) {
    const numbers = loc.confidence?.page_numbers;
    return typeof numbers === "string" && numbers !== "" && numbers !== "unavailable"
      ? `page location (${numbers.replace(/_/g, " ")})`
      : "page location";
  }
  if (present(citation.page)) return "cited page";
  if (inferredPage(citation) !== null) return "inferred page";
  const offsets = loc?.confidence?.char_offsets;
  if (offsets === "exact") return "exact text match";
  if (offsets === "normalized_whitespace") return "whitespace-normalized text match";
  if (loc && present(loc.line_start)) return "text lines";
  if (loc && nonEmpty(loc.bates_start)) return "Bates/page candidate";
  if (loc && present(loc.char_start) && present(loc.char_end)) return "text range";
  if (loc) return "partial location";
  return "not located";
}

export function citationKey(citation: CitationRecord): string {
  const id = citation.document_id;
  if (!present(id) || id === "" || Number(id) === 0) return "";
  return `${id}:${present(citation.chunk_index) ? citation.chunk_index : ""}:${present(citation.page) ? citation.page : ""}`;
}

export function needsReview(citation: CitationRecord): boolean {
  const status = traceStatus(citation);
  if (status === "document_only" || status === "chunk_missing") return true;
  return !sourceLocation(citation) && !present(citation.page);
}

const hasDocument = (c: CitationRecord) => present(c.document_id) && c.document_id !== "";

export function summarizeCitations(citations: readonly CitationRecord[]): CitationSummary {
  const summary: CitationSummary = {
    total: 0,
    traced: 0,
    passage: 0,
    extractionLinked: 0,
    documentOnly: 0,
    sourceLocated: 0,
    exact: 0,
    repaired: 0,
    needsReview: 0,
  };
  for (const c of citations) {
    if (!hasDocument(c)) continue;
    const status = traceStatus(c);
    const located = sourceLocation(c) !== null || present(c.page);
    summary.total += 1;
    if (evidenceTraceOf(c)) summary.traced += 1;
    if (
      present(c.chunk_index) ||
      present(c.page) ||
      [c.snippet, c.passage, c.quote, c.excerpt].some(nonEmpty) ||
      sourceLocation(c)
    ) {
      summary.passage += 1;
    }
    if (extractionRefs(c).length > 0) summary.extractionLinked += 1;
    if (status === "document_only") summary.documentOnly += 1;
    if (located) summary.sourceLocated += 1;
    if ((status === "chunk_explicit" || status === "page_explicit") && located) summary.exact += 1;
    if (status === "repaired_to_chunk") summary.repaired += 1;
    if (needsReview(c)) summary.needsReview += 1;
  }
  return summary;
}

export function collapseWhitespace(value: unknown): string {
  if (value === null || value === undefined) return "";
  return String(value).replace(/\s+/g, " ").trim();
}
