import { evidenceTrace, type CitationRecord } from "@/chat";
import { fetchDocumentText } from "../api/documentText";
import { citationPassage, collapseWhitespace, finiteOrNull, qualityOf } from "./citationText";

export type PassageSource = "snippet" | "locator" | "none";

export interface ResolvedPassage {
  text: string;
  source: PassageSource;
  /** Why no passage could be searched ("" when text is set). */
  issue: string;
}

export const NO_SEARCHABLE_PASSAGE = "no searchable passage";

/** Loads a document's extracted text (UTF-16 offsets match the citation's character range). */
export type TextLoader = (documentId: number) => Promise<string>;

/** The highlight search's text read, reported as "document.text" from the PDF highlight. */
const highlightTextLoader: TextLoader = async (documentId) =>
  (await fetchDocumentText(documentId, { source: "pdf_highlight" })).text;

/**
 * The passage to look for in the document: the citation's own passage when it is clean, else
 * the slice of the extracted text at the citation's character range when that slice is clean.
 * A failing text load propagates.
 */
export async function resolveCitationPassage(
  documentId: number | null,
  citation: CitationRecord,
  loadText: TextLoader = highlightTextLoader,
): Promise<ResolvedPassage> {
  const passage = citationPassage(citation);
  const issue0 = passage !== "" ? qualityOf(passage) : "";
  if (passage !== "" && issue0 === "") return { text: passage, source: "snippet", issue: "" };

  const location = evidenceTrace.sourceLocation(citation);
  const start = finiteOrNull(location?.char_start);
  const end = finiteOrNull(location?.char_end);
  if (documentId === null || start === null || end === null || end <= start) {
    return { text: "", source: "none", issue: issue0 || NO_SEARCHABLE_PASSAGE };
  }

  const text = await loadText(documentId);
  const slice = collapseWhitespace(text.slice(Math.max(0, start), Math.min(end, text.length)));
  const issue1 = slice === "" ? NO_SEARCHABLE_PASSAGE : qualityOf(slice);
  if (issue1 === "") return { text: slice, source: "locator", issue: "" };
  return { text: "", source: "none", issue: issue1 || issue0 || NO_SEARCHABLE_PASSAGE };
}
