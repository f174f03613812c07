import { evidenceTrace, passageQuality, type CitationRecord } from "@/chat";

export const { collapseWhitespace } = evidenceTrace;

/** The citation's own passage: the first non-blank quote, snippet, passage or excerpt, collapsed. */
export function citationPassage(citation: CitationRecord | null | undefined): string {
  if (!citation) return "";
  for (const value of [citation.quote, citation.snippet, citation.passage, citation.excerpt]) {
    const text = collapseWhitespace(value);
    if (text !== "") return text;
  }
  return "";
}

/** A finite number read from a locator field, else null. */
export function finiteOrNull(value: unknown): number | null {
  if (value === null || value === undefined || value === "") return null;
  const n = Number(value);
  return Number.isFinite(n) ? n : null;
}

/** Whether the citation has a passage of its own or a character range in its source location. */
export function citationCarriesPassage(citation: CitationRecord | null | undefined): boolean {
  if (!citation) return false;
  if (citationPassage(citation) !== "") return true;
  const location = evidenceTrace.sourceLocation(citation);
  return (
    !!location &&
    location.char_start !== undefined &&
    location.char_start !== null &&
    location.char_end !== undefined &&
    location.char_end !== null
  );
}

/** The quality verdict of a text: "" when clean, else the reason. */
export const qualityOf = (text: string): string => passageQuality(text);
