import { ExhibitToggle } from "@/core/exhibits/ExhibitToggle";
import { memo, useMemo, useRef, useState } from "react";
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
import { useNearViewport, useRevealedRows } from "./useRevealedRows";

export interface DocumentTableProps {
  caseId: number;
  docs: readonly DocumentRecord[];
  dateOf: (doc: DocumentRecord) => string | null;
  selection: ReadonlySet<number>;
  activeId: number | null;
  onToggle: (id: number) => void;
  onToggleAll: (ids: number[]) => void;
  onOpen: (id: number) => void;
}

const cell = "px-2 py-1.5 text-left align-top";

interface TableRowProps {
  caseId: number;
  doc: DocumentRecord;
  date: string | null;
  checked: boolean;
  active: boolean;
  onToggle: (id: number) => void;
  onOpen: (id: number) => void;
}

/** One table row; it renders again only when its own values change. */
const TableRow = memo(function TableRow({
  caseId,
  doc,
  date,
  checked,
  active,
  onToggle,
  onOpen,
}: TableRowProps) {
  const id = docId(doc);
  const pages = typeof doc.page_count === "number" ? String(doc.page_count) : "—";
  return (
    <tr
      aria-current={active ? "true" : undefined}
      className={`border-t border-hairline-row ${active ? "bg-accent-wash" : "hover:bg-bg-hover-half"}`}
    >
      <td className={cell}>
        <input
          type="checkbox"
          aria-label={`Select document ${id ?? ""}`.trimEnd()}
          checked={checked}
          disabled={id === null}
          onChange={() => id !== null && onToggle(id)}
          className="h-3.5 w-3.5 accent-accent"
        />
      </td>
      <td className={cell}>
        <div className="flex items-start gap-1">
          <button
            type="button"
            aria-label={previewLabel(doc, id)}
            title={textOf(doc.filename) ?? undefined}
            disabled={id === null}
            onClick={() => id !== null && onOpen(id)}
            className="text-left font-medium text-ink-900 hover:text-accent"
          >
            {documentDisplayName(doc)}
          </button>
          <ExhibitToggle caseId={caseId} documentId={id} />
        </div>
      </td>
      <td className={`${cell} text-ink-700`}>{typeLabelOf(doc)}</td>
      <td className={`${cell} tabular-nums`}>{dateCell(date)}</td>
      <td className={`${cell} tabular-nums`}>{dateCell(doc.created_at)}</td>
      <td className={`${cell} tabular-nums`}>{pages}</td>
      <td className={cell}>{textOf(doc.source) ?? "—"}</td>
    </tr>
  );
});

/**
 * The documents as a sortable table. Its rows enter a slice per frame (`useRevealedRows`) while
 * the table's end is near the visible area, and further slices as scrolling brings it near: a
 * table of a long case keeps only the rows read so far, so a search does not lay out thousands.
 */
export function DocumentTable(props: DocumentTableProps) {
  const { docs, dateOf } = props;
  const [sort, setSort] = useState<TableSort>(INITIAL_SORT);
  const rows = useMemo(() => sortDocuments(docs, sort, dateOf), [docs, sort, dateOf]);
  const ids = useMemo(() => idsOf(docs), [docs]);
  const end = useRef<HTMLDivElement>(null);
  const shown = useRevealedRows([{ key: "rows", length: rows.length }], useNearViewport(end));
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
          {rows.slice(0, shown("rows")).map((doc, index) => {
            const id = docId(doc);
            return (
              <TableRow
                key={id ?? `row-${index}`}
                caseId={props.caseId}
                doc={doc}
                date={dateOf(doc)}
                checked={id !== null && props.selection.has(id)}
                active={id !== null && id === props.activeId}
                onToggle={props.onToggle}
                onOpen={props.onOpen}
              />
            );
          })}
        </tbody>
      </table>
      <div ref={end} aria-hidden="true" className="h-px" />
    </div>
  );
}
