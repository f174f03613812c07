import type { DocsView } from "@/cases/workspace/utils/urlState";

const VIEWS: { view: DocsView; label: string }[] = [
  { view: "folders", label: "Folders" },
  { view: "timeline", label: "Timeline" },
  { view: "list", label: "Table" },
  { view: "intake", label: "Intake" },
];

/** The Documents tab's four views. */
export function ViewSwitcher({
  view,
  onView,
}: {
  view: DocsView;
  onView: (view: DocsView) => void;
}) {
  return (
    <div
      role="group"
      aria-label="Documents view"
      className="inline-flex self-start rounded-lg border border-hairline-input bg-bg p-0.5"
    >
      {VIEWS.map((v) => (
        <button
          key={v.view}
          type="button"
          aria-pressed={view === v.view}
          onClick={() => onView(v.view)}
          className={`rounded-md px-3 py-1 text-xs font-medium ${
            view === v.view
              ? "bg-ink-900 text-ink-fill-foreground"
              : "text-ink-700 hover:bg-bg-hover"
          }`}
        >
          {v.label}
        </button>
      ))}
    </div>
  );
}
