import { ChevronRight } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import type { DocumentRecord } from "@/cases/workspace/utils/documents/record";
import { documentFolders } from "@/cases/workspace/utils/documents/views";
import { useRevealedRows } from "./useRevealedRows";

export interface FoldersViewProps {
  docs: readonly DocumentRecord[];
  /** While a search text is present every folder is open. */
  searching: boolean;
  opened: ReadonlySet<string>;
  onToggleFolder: (family: string) => void;
  renderRow: (doc: DocumentRecord) => ReactNode;
}

/**
 * The documents grouped by family, each group a folder that opens by hand. The rows of open
 * folders enter a slice per frame (`useRevealedRows`), so a search that opens every folder of a
 * long case does not build all its rows in one update.
 */
export function FoldersView({
  docs,
  searching,
  opened,
  onToggleFolder,
  renderRow,
}: FoldersViewProps) {
  const folders = useMemo(() => documentFolders(docs), [docs]);
  const isOpen = (family: string) => searching || opened.has(family);
  const shown = useRevealedRows(
    folders.map((f) => ({ key: f.family, length: isOpen(f.family) ? f.docs.length : 0 })),
  );
  return (
    <div className="flex flex-col gap-2">
      {folders.map((folder) => {
        const open = isOpen(folder.family);
        return (
          <section
            key={folder.family}
            className="overflow-hidden rounded-lg border border-paper-border bg-paper"
          >
            <h3>
              <button
                type="button"
                aria-expanded={open}
                onClick={() => onToggleFolder(folder.family)}
                className="flex w-full items-center gap-2 px-3 py-2 text-left text-sm hover:bg-bg-hover"
              >
                <ChevronRight
                  aria-hidden="true"
                  className={`h-3.5 w-3.5 text-ink-500 transition-transform ${open ? "rotate-90" : ""}`}
                />
                <span
                  aria-hidden="true"
                  className="h-2.5 w-2.5 shrink-0 rounded-full"
                  style={{ backgroundColor: folder.color }}
                />
                <span className="font-semibold text-ink-900">{folder.label}</span>
                <span className="ml-auto rounded-full bg-bg-hover px-2 text-[11px] text-ink-600 tabular-nums">
                  {folder.docs.length}
                </span>
              </button>
            </h3>
            {open ? (
              <ul className="border-t border-hairline-row">
                {folder.docs.slice(0, shown(folder.family)).map(renderRow)}
              </ul>
            ) : null}
          </section>
        );
      })}
    </div>
  );
}
