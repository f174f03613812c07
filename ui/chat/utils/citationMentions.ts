import { citationKey, type CitationRecord } from "./evidenceTrace";

export interface DocMention {
  document_id: number;
  chunk_index: number | null;
  page: number | null;
}

export type MentionPiece =
  { kind: "text"; text: string } | { kind: "mentions"; mentions: DocMention[] };

const SEP = String.raw`\s*(?:[,;:\u2013-]|at)?\s*`;
const MENTION = new RegExp(
  String.raw`#(\d+)(?:${SEP}(?:chunk|ch\.?)\s*(\d+))?(?:${SEP}(?:page|p\.?)\s*(\d+))?`,
  "gi",
);
const RUN = /\[Doc[^\]]*\]/gi;

/** The document mentions inside one bracketed "[Doc …]" run. */
export function parseMentions(run: string): DocMention[] {
  const mentions: DocMention[] = [];
  for (const m of run.matchAll(MENTION)) {
    mentions.push({
      document_id: Number(m[1]),
      chunk_index: m[2] === undefined ? null : Number(m[2]),
      page: m[3] === undefined ? null : Number(m[3]),
    });
  }
  return mentions;
}

/** Splits text into plain pieces and "[Doc …]" runs that hold at least one mention. */
export function splitMentions(text: string): MentionPiece[] {
  const pieces: MentionPiece[] = [];
  let last = 0;
  for (const m of text.matchAll(RUN)) {
    const mentions = parseMentions(m[0]);
    if (mentions.length === 0) continue;
    if (m.index > last) pieces.push({ kind: "text", text: text.slice(last, m.index) });
    pieces.push({ kind: "mentions", mentions });
    last = m.index + m[0].length;
  }
  if (last < text.length) pieces.push({ kind: "text", text: text.slice(last) });
  return pieces;
}

export function mentionLabel(m: DocMention): string {
  let label = `#${m.document_id}`;
  if (m.chunk_index !== null) label += ` ch.${m.chunk_index}`;
  if (m.page !== null) label += ` p.${m.page}`;
  return label;
}

const hasRichText = (c: CitationRecord) =>
  [c.snippet, c.quote, c.passage, c.excerpt].some((v) => v !== undefined && v !== null && v !== "");
const present = (v: unknown) => v !== undefined && v !== null;

/** How much a citation says about where its passage is; the richest one stands for its document. */
export function citationRichness(c: CitationRecord): number {
  let score = 1;
  if (hasRichText(c)) score += 4;
  if (present(c.source_locator) || present(c.chunk_metadata?.source_locator)) score += 3;
  if (present(c.evidence_trace?.source?.source_location)) score += 3;
  if (present(c.chunk_index)) score += 2;
  if (present(c.page)) score += 2;
  return score;
}

export type CitationLookup = Map<string, CitationRecord>;

/** Citations by full key, and each document's richest citation under its bare id. */
export function buildCitationLookup(
  citations: readonly CitationRecord[] | null | undefined,
): CitationLookup {
  const lookup: CitationLookup = new Map();
  const richness = new Map<string, number>();
  for (const c of citations ?? []) {
    const key = citationKey(c);
    if (key === "") continue;
    lookup.set(key, c);
    const doc = String(c.document_id);
    const score = citationRichness(c);
    if (!richness.has(doc) || score > (richness.get(doc) ?? 0)) {
      richness.set(doc, score);
      lookup.set(doc, c);
    }
  }
  return lookup;
}

export function lookupMention(lookup: CitationLookup, m: DocMention): CitationRecord | null {
  const id = m.document_id;
  const chunk = m.chunk_index ?? "";
  const page = m.page ?? "";
  for (const key of [
    `${id}:${chunk}:${page}`,
    `${id}::${page}`,
    `${id}:${chunk}:`,
    `${id}::`,
    String(id),
  ]) {
    const found = lookup.get(key);
    if (found) return found;
  }
  return null;
}

export function mentionTooltip(c: CitationRecord | null): string | undefined {
  if (!c) return undefined;
  let text = c.filename || "unnamed";
  if (c.document_date) text += ` · ${c.document_date}`;
  if (c.document_type) text += ` · ${c.document_type.replace(/_/g, " ")}`;
  return text;
}
