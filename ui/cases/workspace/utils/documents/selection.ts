/** Which documents are selected and what a hand-off to the sidecar sends. */

import { docId, type DocumentRecord } from "./record";

/** Adds the id, or removes it when it is selected. */
export function toggleId(selection: ReadonlySet<number>, id: number): Set<number> {
  const next = new Set(selection);
  if (next.has(id)) next.delete(id);
  else next.add(id);
  return next;
}

/** Removes every id when all are selected, else adds them all. */
export function toggleIds(selection: ReadonlySet<number>, ids: readonly number[]): Set<number> {
  const next = new Set(selection);
  const all = ids.length > 0 && ids.every((id) => next.has(id));
  for (const id of ids) {
    if (all) next.delete(id);
    else next.add(id);
  }
  return next;
}

export function allSelected(selection: ReadonlySet<number>, ids: readonly number[]): boolean {
  return ids.length > 0 && ids.every((id) => selection.has(id));
}

export function idsOf(docs: readonly DocumentRecord[]): number[] {
  return docs.map(docId).filter((id): id is number => id !== null);
}

/** The selected ids that the documents list still holds, in the list's order. */
export function selectedInOrder(
  docs: readonly DocumentRecord[],
  selection: ReadonlySet<number>,
): number[] {
  return [...new Set(idsOf(docs))].filter((id) => selection.has(id));
}

/** The question that opens Ask Merid on a selection. */
export function askSeedQuestion(ids: readonly number[]): string {
  return `Review the selected case documents: ${ids.map((id) => `document #${id}`).join(", ")}.`;
}
