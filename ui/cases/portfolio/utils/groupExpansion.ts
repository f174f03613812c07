import { matchesQuickFilter, quickFilterText, quickFilterWords } from "./filters";
import type { GridRow } from "./gridRows";

/** Which group rows are open: `true` opens every group, else a flag per group row id. */
export type GroupsOpen = true | Readonly<Record<string, boolean>>;

/**
 * The open groups of the grid, kept apart for browsing and for a quick filter: while a filter is
 * active every group holding a match opens (the user may close some again), and clearing the
 * filter brings back the groups the user had open before.
 */
export interface GroupExpansion {
  browsing: GroupsOpen;
  /** The user's changes under one filter, named by its words; null before any change. */
  filtered: { words: string; open: GroupsOpen } | null;
}

export function initialGroupExpansion(browsing: GroupsOpen): GroupExpansion {
  return { browsing, filtered: null };
}

const filterKey = (filterText: string) => quickFilterWords(filterText).join(" ");

/** The groups (by label) holding at least one row that passes the quick-filter text. */
export function groupsWithMatches(rows: readonly GridRow[], filterText: string): string[] {
  const words = quickFilterWords(filterText);
  const groups = new Set<string>();
  for (const row of rows) {
    if (groups.has(row.group)) continue;
    if (matchesQuickFilter(quickFilterText(row.record, row.policyYear), words))
      groups.add(row.group);
  }
  return [...groups];
}

/**
 * The groups shown open for the quick-filter text: the browsed ones without a filter; under a
 * filter the user's changes to it, else every group holding a match (`matchingGroupIds`).
 */
export function openGroups(
  state: GroupExpansion,
  filterText: string,
  matchingGroupIds: readonly string[],
): GroupsOpen {
  const words = filterKey(filterText);
  if (words === "") return state.browsing;
  if (state.filtered?.words === words) return state.filtered.open;
  return Object.fromEntries(matchingGroupIds.map((id) => [id, true]));
}

/** The state after the user opened or closed groups (`open` is the new shown value). */
export function withOpenGroups(
  state: GroupExpansion,
  filterText: string,
  open: GroupsOpen,
): GroupExpansion {
  const words = filterKey(filterText);
  if (words === "") return { browsing: open, filtered: null };
  return { ...state, filtered: { words, open } };
}
