import type { ReportTemplate } from "../types";

/** A template not yet run: what it is, where its data comes from, its columns, and Run. */
export function TemplatePanel({
  template,
  running,
  error,
  onRun,
}: {
  template: ReportTemplate;
  running: boolean;
  error: string | null;
  onRun: () => void;
}) {
  return (
    <div className="space-y-4">
      <div className="space-y-1">
        <h2 className="font-display text-xl font-semibold text-ink-900">{template.title}</h2>
        {template.description ? (
          <p className="text-sm text-ink-700">{template.description}</p>
        ) : null}
        {template.source_summary ? (
          <p className="text-xs text-ink-600">Source: {template.source_summary}</p>
        ) : null}
      </div>
      {template.runnable ? (
        <button
          type="button"
          onClick={onRun}
          disabled={running}
          className="rounded-md bg-accent px-4 py-1.5 text-sm font-medium text-accent-fill-foreground hover:bg-accent-hover disabled:opacity-60"
        >
          {running ? "Running…" : "Run report"}
        </button>
      ) : (
        <div className="space-y-2">
          <button
            type="button"
            disabled
            title="No data builder yet — this report can’t be run."
            className="cursor-not-allowed rounded-md bg-bg-muted px-4 py-1.5 text-sm text-ink-500"
          >
            Not available yet
          </button>
          <p className="text-sm text-ink-600">
            This report is defined but has no data builder yet, so it can’t be run.
          </p>
        </div>
      )}
      {error ? (
        <p role="alert" className="text-sm text-denied">
          {error}
        </p>
      ) : null}
      <div>
        <h3 className="mb-2 text-sm font-semibold text-ink-800">Columns</h3>
        <ul className="space-y-1.5 text-sm">
          {template.columns.map((c) => (
            <li key={c.key}>
              <span className="font-medium text-ink-900">
                {c.label}
                {c.required ? " *" : ""}
              </span>
              {c.source_rule ? <span className="text-ink-600"> — {c.source_rule}</span> : null}
              {c.requires_confirmation ? (
                <span className="ml-2 text-xs text-partial">needs confirmation</span>
              ) : null}
            </li>
          ))}
        </ul>
      </div>
    </div>
  );
}
