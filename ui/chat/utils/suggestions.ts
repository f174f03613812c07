const BLOCKED = [
  /what changed/i,
  /changed since/i,
  /latest update/i,
  /new uploads?/i,
  /new documents?/i,
  /recently added/i,
  /which cases/i,
  /need attention today/i,
  /work product/i,
  /draft (?:a )?(?:memo|brief|motion|letter)/i,
];

/** Follow-up suggestions worth offering: not empty, and not a portfolio-news or drafting request. */
export function filterSuggestions(suggestions: readonly unknown[] | null | undefined): string[] {
  return (suggestions ?? []).filter(
    (s): s is string =>
      typeof s === "string" && s.trim() !== "" && !BLOCKED.some((pattern) => pattern.test(s)),
  );
}
