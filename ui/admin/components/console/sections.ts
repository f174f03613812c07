export type SectionFilter = "all" | "intake" | "people" | "keys" | "health" | "access";

export const SECTION_FILTERS: readonly (readonly [SectionFilter, string])[] = [
  ["all", "All Controls"],
  ["intake", "Submissions"],
  ["people", "Firms & Users"],
  ["keys", "API & Keys"],
  ["health", "Silo Health"],
  ["access", "Case Access"],
];

/** The console's sections in page order, each with the filter value that shows it. */
export const CONSOLE_SECTIONS = [
  ["submissions", "intake"],
  ["firms", "people"],
  ["users", "people"],
  ["user-keys", "keys"],
  ["operator-keys", "keys"],
  ["silo-health", "health"],
  ["firm-cases", "access"],
  ["user-cases", "access"],
] as const satisfies readonly (readonly [string, SectionFilter])[];

export type ConsoleSection = (typeof CONSOLE_SECTIONS)[number][0];

/** The sections a filter shows, in page order. */
export function visibleSections(filter: SectionFilter): ConsoleSection[] {
  return CONSOLE_SECTIONS.filter(([, group]) => filter === "all" || group === filter).map(
    ([name]) => name,
  );
}
