import type { ReportTemplate } from "../types";

/** The catalogue column: one entry per template, the selected one marked. */
export function Catalogue({
  templates,
  selectedId,
  onSelect,
}: {
  templates: ReportTemplate[];
  selectedId: string | null;
  onSelect: (id: string) => void;
}) {
  return (
    <nav aria-label="Reports" className="report-catalogue space-y-3">
      <div className="flex items-center gap-2">
        <h1 className="font-display text-lg font-semibold text-ink-900">Reports</h1>
        <span className="rounded bg-accent-soft px-1.5 py-0.5 text-[10px] font-medium uppercase tracking-wide text-accent">
          Beta
        </span>
      </div>
      <ul className="space-y-1">
        {templates.map((t) => {
          const selected = t.id === selectedId;
          return (
            <li key={t.id}>
              <button
                type="button"
                aria-current={selected ? "true" : undefined}
                onClick={() => onSelect(t.id)}
                className={`w-full rounded-lg px-3 py-2 text-left ${
                  selected ? "bg-accent-faint ring-1 ring-accent-soft-border" : "hover:bg-bg-hover"
                }`}
              >
                <span className="block text-sm font-medium text-ink-900">{t.title}</span>
                {t.description ? (
                  <span className="line-clamp-2 block text-xs text-ink-600">{t.description}</span>
                ) : null}
                <span className="mt-0.5 block text-[11px] text-ink-500">
                  {t.scope ?? ""} · {t.columns.length} cols
                </span>
              </button>
            </li>
          );
        })}
      </ul>
    </nav>
  );
}
