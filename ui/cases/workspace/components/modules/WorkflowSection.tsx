import { Loader2, Play } from "lucide-react";
import type { WorkflowTemplate } from "@/cases/workspace/utils/modules";
import { stageView } from "@/cases/workspace/utils/workflows";
import { BetaChip } from "./BetaChip";
import type { ActiveRunState } from "./useActiveRun";

function RunProgress({
  title,
  stage,
  drafter,
}: {
  title: string;
  stage: string;
  drafter: string | null;
}) {
  const view = stageView(stage, drafter);
  return (
    <div className="rounded-md border border-hairline-pane bg-bg-muted px-3 py-2" role="status">
      <div className="flex items-center gap-2 text-xs font-medium text-ink-900">
        <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
        {title}
      </div>
      <div
        className="mt-2 h-1.5 overflow-hidden rounded-full bg-bg-tint"
        role="progressbar"
        aria-label={`${title} progress`}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={view.percent}
      >
        <div
          className="h-full rounded-full bg-accent transition-all"
          style={{ width: `${view.percent}%` }}
        />
      </div>
      {view.text ? <p className="mt-1.5 text-[11px] text-ink-600">{view.text}</p> : null}
    </div>
  );
}

/** The module's templates: one button each, or the followed run's progress in its place. */
export function WorkflowSection({
  templates,
  run,
}: {
  templates: readonly WorkflowTemplate[];
  run: ActiveRunState;
}) {
  return (
    <div className="mt-4">
      <h4 className="mb-2 flex items-center gap-2 text-xs font-semibold tracking-wide text-ink-700 uppercase">
        Workflows <BetaChip />
      </h4>
      <ul className="flex flex-col gap-1.5">
        {templates.map((template) => (
          <li key={template.id}>
            {run.templateId === template.id && run.active ? (
              <RunProgress title={template.title} stage={run.active.stage} drafter={run.drafter} />
            ) : run.templateId === template.id ? (
              <RunProgress title={template.title} stage="queued" drafter={null} />
            ) : (
              <button
                type="button"
                title={template.description ?? undefined}
                disabled={run.busy}
                onClick={() => run.start(template)}
                className="flex w-full items-center gap-2 rounded-md border border-hairline-input bg-bg px-3 py-2 text-left text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50"
              >
                <Play aria-hidden="true" className="h-3.5 w-3.5 shrink-0 text-ink-500" />
                {template.title}
              </button>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}
