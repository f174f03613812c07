import type { ResolvedPassage } from "./citationPassage";
import { NO_SEARCHABLE_PASSAGE } from "./citationPassage";
import type { PageMatch } from "./findPassage";

export type HighlightStatusKind =
  "checking" | "searching" | "found" | "skipped" | "not_aligned" | "failed" | "unavailable";

/** What the receipt shows under "Highlight". */
export interface HighlightStatus {
  status: HighlightStatusKind;
  label: string;
}

export const CHECKING: HighlightStatus = { status: "checking", label: "checking" };
export const SEARCHING: HighlightStatus = { status: "searching", label: "searching" };
export const NOT_A_PDF: HighlightStatus = { status: "unavailable", label: "not available" };
export const VIEWER_UNAVAILABLE: HighlightStatus = {
  status: "failed",
  label: "viewer unavailable",
};
export const SEARCHING_MESSAGE = "Finding citation on PDF page...";
/** Passages shorter than this are not searched for. */
export const MIN_SEARCH_LENGTH = 12;

export interface HighlightOutcome {
  match: PageMatch | null;
  message: string;
  status: HighlightStatus;
}

export interface HighlightSearchInput {
  citedPage: number | null;
  pageCount: number;
  resolve: () => Promise<ResolvedPassage>;
  searchPage: (pageNumber: number, passage: string) => Promise<PageMatch | null>;
  /** Whether a newer search has replaced this one; checked between pages. */
  isStale?: () => boolean;
}

/** Pages in search order: the cited page (1 without one), then every other page ascending. */
export function searchOrder(citedPage: number | null, pageCount: number): number[] {
  const first = citedPage && citedPage >= 1 && citedPage <= pageCount ? citedPage : 1;
  const rest = Array.from({ length: pageCount }, (_, i) => i + 1).filter((p) => p !== first);
  return pageCount >= 1 ? [first, ...rest] : [];
}

function failureMessage(error: unknown): string {
  return error instanceof Error && error.message.trim() !== ""
    ? error.message
    : "PDF highlight search failed.";
}

/**
 * Looks for the cited passage page by page and says what happened. Never throws: every failure
 * becomes the `failed` status with its message.
 */
export async function runHighlightSearch(input: HighlightSearchInput): Promise<HighlightOutcome> {
  try {
    const passage = await input.resolve();
    let issue = passage.issue;
    let match: PageMatch | null = null;
    if (passage.text === "" || passage.text.length < MIN_SEARCH_LENGTH) {
      issue = issue || NO_SEARCHABLE_PASSAGE;
    } else {
      for (const page of searchOrder(input.citedPage, input.pageCount)) {
        if (input.isStale?.()) break;
        match = await input.searchPage(page, passage.text);
        if (match) break;
      }
    }
    if (match) {
      return {
        match,
        message: `PDF highlight found on p.${match.pageNumber}`,
        status: { status: "found", label: `found on p.${match.pageNumber}` },
      };
    }
    const location = input.citedPage ? `p.${input.citedPage}` : "the cited location";
    const tail = issue ? `Highlight skipped: ${issue}.` : "PDF text layer did not align.";
    return {
      match: null,
      message: `Citation receipt available at ${location}; ${tail}`,
      status: issue
        ? { status: "skipped", label: "skipped" }
        : { status: "not_aligned", label: "not aligned" },
    };
  } catch (error) {
    return {
      match: null,
      message: failureMessage(error),
      status: { status: "failed", label: "search failed" },
    };
  }
}
