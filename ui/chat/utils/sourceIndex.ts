import { citationKey, needsReview, type CitationRecord } from "./evidenceTrace";

export interface SourceGroup {
  documentId: string;
  citations: CitationRecord[];
}

/** Citations with a document, each key once (the first occurrence kept). */
export function distinctCitations(
  citations: readonly CitationRecord[] | null | undefined,
): CitationRecord[] {
  const seen = new Set<string>();
  const out: CitationRecord[] = [];
  for (const c of citations ?? []) {
    const key = citationKey(c);
    if (key === "" || seen.has(key)) continue;
    seen.add(key);
    out.push(c);
  }
  return out;
}

/**
 * Groups by document in order of first appearance, documents with a citation that needs review
 * first; with `reviewOnly`, only citations that need review remain and empty groups go.
 */
export function groupSources(
  citations: readonly CitationRecord[],
  reviewOnly: boolean,
): SourceGroup[] {
  const groups = new Map<string, CitationRecord[]>();
  for (const c of citations) {
    const id = String(c.document_id);
    const group = groups.get(id);
    if (group) group.push(c);
    else groups.set(id, [c]);
  }
  const all = [...groups].map(([documentId, list]) => ({ documentId, citations: list }));
  const flagged = all.filter((g) => g.citations.some(needsReview));
  const rest = all.filter((g) => !g.citations.some(needsReview));
  const ordered = [...flagged, ...rest];
  if (!reviewOnly) return ordered;
  return ordered
    .map((g) => ({ ...g, citations: g.citations.filter(needsReview) }))
    .filter((g) => g.citations.length > 0);
}

/** The details of a citation row after its trace label, without repeating the chunk or page. */
export function citationDetails(
  citation: CitationRecord,
  percent: string | null,
  locator: string,
  evidenceRows: number,
): string[] {
  const position: string[] = [];
  if (citation.chunk_index !== undefined && citation.chunk_index !== null)
    position.push(`ch.${citation.chunk_index}`);
  if (citation.page !== undefined && citation.page !== null) position.push(`p.${citation.page}`);
  const details: string[] = [];
  if (position.length > 0) details.push(position.join(" · "));
  if (percent) details.push(percent);
  const rawLocator =
    locator || (citation.page !== undefined && citation.page !== null ? `p.${citation.page}` : "");
  const shownLocator = rawLocator
    .replace(/\s+/g, " ")
    .trim()
    .replace(/Text L(\d)/g, "text lines $1")
    .replace(/Text lines/g, "text lines")
    .replace(/chars/g, "character range");
  const locatorParts = shownLocator
    .split(" · ")
    .filter((part) => part !== "" && !position.includes(part));
  if (locatorParts.length > 0) details.push(locatorParts.join(" · "));
  if (evidenceRows > 0)
    details.push(`${evidenceRows} evidence ${evidenceRows === 1 ? "row" : "rows"}`);
  return details;
}
