/** The Documents tab's rules: search, folders, timeline and table order. */

import { documentTaxonomy } from "@/chat";
import { documentDisplayName } from "./displayName";
import { docId, textOf, typeLabelOf, type DocumentRecord } from "./record";

const { familyColor, familyLabel, familyOfDocument, lexSubtypeLabel } = documentTaxonomy;

/** True when the trimmed, lower-cased query occurs in the record's name, type, subtype or id. */
export function documentMatches(doc: DocumentRecord, query: string): boolean {
  const q = query.trim().toLowerCase();
  if (q === "") return true;
  const id = docId(doc);
  const haystacks = [
    textOf(doc.filename) ?? textOf(doc.original_filename) ?? "",
    typeLabelOf(doc),
    typeof doc.document_type === "string" ? doc.document_type : "",
    lexSubtypeLabel(doc) ?? "",
    id === null ? "" : String(id),
  ];
  return haystacks.some((text) => text.toLowerCase().includes(q));
}

export function matchingDocuments(docs: readonly DocumentRecord[], query: string) {
  return docs.filter((doc) => documentMatches(doc, query));
}

export interface DocumentFolder {
  family: string;
  label: string;
  color: string;
  docs: DocumentRecord[];
}

const text = (value: unknown) => (typeof value === "string" ? value : "");

/** Family groups in locale order of their labels, each newest first by `created_at`. */
export function documentFolders(docs: readonly DocumentRecord[]): DocumentFolder[] {
  const groups = new Map<string, DocumentRecord[]>();
  for (const doc of docs) {
    const family = familyOfDocument(doc);
    const list = groups.get(family);
    if (list) list.push(doc);
    else groups.set(family, [doc]);
  }
  return [...groups.entries()]
    .map(([family, list]) => ({
      family,
      label: familyLabel(family),
      color: familyColor(family),
      docs: [...list].sort((a, b) => {
        const x = text(a.created_at);
        const y = text(b.created_at);
        return x < y ? 1 : x > y ? -1 : 0;
      }),
    }))
    .sort((a, b) => a.label.localeCompare(b.label));
}

/** Dated documents by date (ties by "doc-<id>"), and the documents without a date. */
export function documentTimeline(
  docs: readonly DocumentRecord[],
  dateOf: (doc: DocumentRecord) => string | null,
): { dated: DocumentRecord[]; undated: DocumentRecord[] } {
  const dated: { doc: DocumentRecord; date: string; tie: string }[] = [];
  const undated: DocumentRecord[] = [];
  for (const doc of docs) {
    const date = dateOf(doc);
    if (date) dated.push({ doc, date, tie: `doc-${docId(doc) ?? ""}` });
    else undated.push(doc);
  }
  dated.sort((a, b) =>
    a.date !== b.date ? (a.date < b.date ? -1 : 1) : a.tie < b.tie ? -1 : a.tie > b.tie ? 1 : 0,
  );
  return { dated: dated.map((d) => d.doc), undated };
}

export const TABLE_COLUMNS = ["Name", "Type", "Doc date", "Ingested", "Pages", "Source"] as const;
export type TableColumn = (typeof TABLE_COLUMNS)[number];
export interface TableSort {
  column: TableColumn;
  direction: "asc" | "desc";
}
export const INITIAL_SORT: TableSort = { column: "Ingested", direction: "desc" };

/** The sorted column flips; another column starts ascending. */
export function nextSort(current: TableSort, column: TableColumn): TableSort {
  if (current.column === column) {
    return { column, direction: current.direction === "asc" ? "desc" : "asc" };
  }
  return { column, direction: "asc" };
}

/** The first ten characters of a date value when they are YYYY-MM-DD, else "—". */
export function dateCell(value: unknown): string {
  const head = typeof value === "string" ? value.slice(0, 10) : "";
  return /^\d{4}-\d{2}-\d{2}$/.test(head) ? head : "—";
}

function pagesOf(doc: DocumentRecord): number {
  const pages = doc.page_count;
  return typeof pages === "number" && Number.isFinite(pages) ? pages : -1;
}

function sortText(
  doc: DocumentRecord,
  column: TableColumn,
  dateOf: (d: DocumentRecord) => string | null,
) {
  switch (column) {
    case "Name":
      return documentDisplayName(doc);
    case "Type":
      return typeLabelOf(doc);
    case "Doc date":
      return dateOf(doc) ?? "";
    case "Ingested":
      return text(doc.created_at);
    default:
      return text(doc.source);
  }
}

/** Rows in the chosen order; equal keys keep the record order. */
export function sortDocuments(
  docs: readonly DocumentRecord[],
  sort: TableSort,
  dateOf: (doc: DocumentRecord) => string | null,
): DocumentRecord[] {
  const sign = sort.direction === "asc" ? 1 : -1;
  const compare =
    sort.column === "Pages"
      ? (a: DocumentRecord, b: DocumentRecord) => pagesOf(a) - pagesOf(b)
      : (a: DocumentRecord, b: DocumentRecord) =>
          sortText(a, sort.column, dateOf).localeCompare(sortText(b, sort.column, dateOf));
  return [...docs].sort((a, b) => sign * compare(a, b));
}
