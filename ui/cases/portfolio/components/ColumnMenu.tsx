import { EllipsisVertical } from "lucide-react";
import { useEffect, useRef, useState } from "react";

interface ColumnMenuProps {
  label: string;
  filter: string;
  onFilterChange: (value: string) => void;
  sorted: false | "asc" | "desc";
  onSort: (desc: boolean | null) => void;
}

/** A column's header menu: its sort choices and its text filter. */
export function ColumnMenu({ label, filter, onFilterChange, sorted, onSort }: ColumnMenuProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: PointerEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const item =
    "w-full rounded px-2 py-1 text-left text-xs text-ink-700 hover:bg-bg-hover aria-pressed:font-semibold aria-pressed:text-ink-900";
  return (
    <div ref={root} className="absolute top-1/2 right-2 -translate-y-1/2">
      <button
        type="button"
        aria-label={`${label} column menu`}
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
        className={`inline-flex h-6 w-6 items-center justify-center rounded bg-bg-muted text-ink-500 hover:bg-bg-hover hover:text-ink-800 focus-visible:opacity-100 ${
          filter || open ? "text-accent opacity-100" : "opacity-0 group-hover:opacity-100"
        }`}
      >
        <EllipsisVertical aria-hidden="true" size={14} />
      </button>
      {open ? (
        <div
          role="dialog"
          aria-label={`${label} column menu`}
          className="absolute top-7 right-0 z-30 flex w-56 flex-col gap-1 rounded-lg border border-paper-border-strong bg-paper p-2 normal-case tracking-normal shadow-lg"
        >
          <button
            type="button"
            className={item}
            aria-pressed={sorted === "asc"}
            onClick={() => onSort(false)}
          >
            Sort ascending
          </button>
          <button
            type="button"
            className={item}
            aria-pressed={sorted === "desc"}
            onClick={() => onSort(true)}
          >
            Sort descending
          </button>
          <button type="button" className={item} onClick={() => onSort(null)}>
            Clear sort
          </button>
          <input
            type="text"
            autoFocus
            value={filter}
            placeholder="Filter…"
            aria-label={`Filter ${label}`}
            onChange={(event) => onFilterChange(event.target.value)}
            className="mt-1 rounded-md border border-hairline-input bg-bg px-2 py-1.5 text-sm text-ink-900 outline-none focus:border-accent"
          />
        </div>
      ) : null}
    </div>
  );
}
