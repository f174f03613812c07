import { useState } from "react";
import { documentDisplayName } from "@/cases/workspace/utils/documents/displayName";
import {
  docId,
  previewLabel,
  textOf,
  typeLabelOf,
  type DocumentRecord,
} from "@/cases/workspace/utils/documents/record";
import { allSelected, idsOf } from "@/cases/workspace/utils/documents/selection";
import {
  dateCell,
  INITIAL_SORT,
  nextSort,
  sortDocuments,
  TABLE_COLUMNS,
  type TableSort,
} from "@/cases/workspace/utils/documents/views";

export interface DocumentTableProps {
  docs: readonly DocumentRecord[];
  dateOf: (doc: DocumentRecord) => string | null;
  selection: ReadonlySet<number>;
  activeId: number | null;
  onToggle: (id: number) => void;
  onToggleAll: (ids: number[]) => void;
  onOpen: (id: number) => void;
}

const cell = "px-2 py-1.5 text-left align-top";

/** The documents as a sortable table. */
export function DocumentTable(props: DocumentTableProps) {
  const [sort, setSort] = useState<TableSort>(INITIAL_SORT);
  const rows = sortDocuments(props.docs, sort, props.dateOf);
  const ids = idsOf(props.docs);
  return (
    <div className="overflow-x-auto rounded-lg border border-paper-border bg-paper">
      <table className="w-full border-collapse text-xs">
        <thead className="bg-bg-muted text-ink-600">
          <tr>
            <th className={`${cell} w-8`}>
              <input
                type="checkbox"
                aria-label="Select all documents in table"
                checked={allSelected(props.selection, ids)}
                disabled={ids.length === 0}
                onChange={() => props.onToggleAll(ids)}
                className="h-3.5 w-3.5 accent-accent"
              />
            </th>
            {TABLE_COLUMNS.map((column) => (
              <th
                key={column}
                scope="col"
                aria-sort={
                  sort.column === column
                    ? sort.direction === "asc"
                      ? "ascending"
                      : "descending"
                    : undefined
                }
                className={`${cell} font-semibold`}
              >
                <button
                  type="button"
                  onClick={() => setSort((s) => nextSort(s, column))}
                  className="whitespace-nowrap hover:text-ink-900"
                >
                  {column}
                  {sort.column === column ? (sort.direction === "asc" ? " ↑" : " ↓") : ""}
                </button>
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((doc, index) => {
            const id = docId(doc);
            const pages = typeof doc.page_count === "number" ? String(doc.page_count) : "—";
            return (
              <tr
                key={id ?? `row-${index}`}
                aria-current={id !== null && id === props.activeId ? "true" : undefined}
                className={`border-t border-hairline-row ${
                  id !== null && id === props.activeId ? "bg-accent-wash" : "hover:bg-bg-hover-half"
                }`}
              >
                <td className={cell}>
                  <input
                    type="checkbox"
                    aria-label={`Select document ${id ?? ""}`.trimEnd()}
                    checked={id !== null && props.selection.has(id)}
                    disabled={id === null}
                    onChange={() => id !== null && props.onToggle(id)}
                    className="h-3.5 w-3.5 accent-accent"
                  />
                </td>
                <td className={cell}>
                  <button
                    type="button"
                    aria-label={previewLabel(doc, id)}
                    title={textOf(doc.filename) ?? undefined}
                    disabled={id === null}
                    onClick={() => id !== null && props.onOpen(id)}
                    className="text-left font-medium text-ink-900 hover:text-accent"
                  >
                    {documentDisplayName(doc)}
                  </button>
                </td>
                <td className={`${cell} text-ink-700`}>{typeLabelOf(doc)}</td>
                <td className={`${cell} tabular-nums`}>{dateCell(props.dateOf(doc))}</td>
                <td className={`${cell} tabular-nums`}>{dateCell(doc.created_at)}</td>
                <td className={`${cell} tabular-nums`}>{pages}</td>
                <td className={cell}>{textOf(doc.source) ?? "—"}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
