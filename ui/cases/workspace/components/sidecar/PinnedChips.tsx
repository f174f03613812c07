import { X } from "lucide-react";

/** "Pinned" followed by one removable chip per pinned document. */
export function PinnedChips({
  docs,
  onUnpin,
}: {
  docs: readonly number[];
  onUnpin: (id: number) => void;
}) {
  if (docs.length === 0) return null;
  return (
    <div className="flex flex-wrap items-center gap-1.5 text-xs">
      <span className="font-medium text-ink-500">Pinned</span>
      {docs.map((id) => (
        <span
          key={id}
          className="inline-flex items-center gap-1 rounded-full bg-accent-soft py-0.5 pr-1 pl-2 text-accent"
        >
          {`Doc #${id}`}
          <button
            type="button"
            aria-label={`Unpin document ${id}`}
            onClick={() => onUnpin(id)}
            className="rounded-full p-0.5 hover:bg-accent-soft-border"
          >
            <X aria-hidden="true" className="h-3 w-3" />
          </button>
        </span>
      ))}
    </div>
  );
}
