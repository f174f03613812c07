/** An action's failure as people read it: a short summary and, when useful, the raw text. */
export interface HumanizedError {
  summary: string;
  detail: string | null;
}

const PATTERNS: readonly [RegExp, string][] = [
  [
    /claude_api_error/i,
    "The AI extraction service rejected this request. Try again, or re-upload the source file.",
  ],
  [
    /\b(timeout|timed out|ReadError|ConnectError|ConnectionError)\b/i,
    "The request timed out before the service responded. Try again in a moment.",
  ],
  [
    /\bintelligence_failed\b/i,
    "Intelligence processing failed for this document. Try again, or re-upload the source file.",
  ],
  [
    /\bocr|text_extraction|\bno.?text\b/i,
    "Text could not be extracted from this document. Re-upload a clearer copy of the source file.",
  ],
  [/\b(409|conflict)\b/i, "This item changed since the page loaded. Refresh and try again."],
  [
    /\b(401|403|unauthorized|forbidden|permission)\b/i,
    "You do not have permission to perform this action.",
  ],
  [
    /\b404\b|\bnot found\b/i,
    "This item could no longer be found — it may have already been processed.",
  ],
  [
    /\b500\b|\binternal server error\b/i,
    "The server encountered an internal error. Try again in a moment.",
  ],
  [/\b502\b|\bbad gateway\b/i, "The server is temporarily unreachable. Try again in a moment."],
  [
    /\b503\b|\bservice unavailable\b/i,
    "The service is temporarily unavailable. Try again shortly.",
  ],
  [/\b504\b/i, "The request timed out waiting for the server. Try again in a moment."],
  [
    /\bnetwork\b|\bfailed to fetch\b/i,
    "Could not reach the server. Check your connection and try again.",
  ],
];

/** Maps an error text to what the pipeline pages show; the raw text stays as the detail. */
export function humanizeActionError(text: string | null | undefined): HumanizedError {
  const trimmed = (text ?? "").trim();
  if (trimmed === "") return { summary: "Something went wrong. Please try again.", detail: null };
  for (const [pattern, summary] of PATTERNS) {
    if (pattern.test(trimmed)) return { summary, detail: trimmed };
  }
  const technical = trimmed.includes("{") || trimmed.includes("Error(") || /\(["']/.test(trimmed);
  if (trimmed.length <= 140 && !technical) return { summary: trimmed, detail: null };
  return {
    summary: "The action could not be completed. See technical details below.",
    detail: trimmed,
  };
}
