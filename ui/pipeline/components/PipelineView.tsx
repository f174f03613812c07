import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useState } from "react";
import { useReadOnly } from "@/core/frame/guards";
import { usePendingStagedCount } from "../api/staging";
import type { RowOutcome } from "../utils/processingQueue";
import { AddDocumentsPanel } from "./add/AddDocumentsPanel";
import { CaseSubmissionPanel } from "./add/CaseSubmissionPanel";
import { IntakeRunPanel } from "./intake/IntakeRunPanel";
import { OperationsWorkbench } from "./workbench/OperationsWorkbench";

type Tab = "upload" | "intake" | "workbench";

const TABS: readonly [Tab, string][] = [
  ["upload", "Add documents"],
  ["intake", "Intake"],
  ["workbench", "Workbench"],
];

/** The firm-wide pipeline page: adding documents, folder intake and the operations workbench. */
export function PipelineView() {
  const { readOnly } = useReadOnly();
  const queryClient = useQueryClient();
  const [tab, setTab] = useState<Tab>("upload");
  const pending = usePendingStagedCount(!readOnly);
  // Row outcomes of the processing queue live as long as the page, across tab switches.
  const [outcomes, setOutcomes] = useState<Readonly<Record<number, RowOutcome>>>({});
  const onOutcome = useCallback((documentId: number, outcome: RowOutcome | null) => {
    setOutcomes((current) => {
      const next = { ...current };
      if (outcome) next[documentId] = outcome;
      else delete next[documentId];
      return next;
    });
  }, []);

  if (readOnly) {
    return (
      <p className="mx-auto max-w-5xl px-6 py-10 text-sm text-ink-700">
        This access level is limited to authorized read surfaces.
      </p>
    );
  }

  return (
    <section
      aria-labelledby="pipeline-title"
      className="mx-auto flex w-full max-w-5xl flex-col gap-6 px-6 py-10"
    >
      <h1 id="pipeline-title" className="font-display text-2xl font-semibold text-ink-900">
        Case intelligence pipeline
      </h1>
      <div
        role="tablist"
        aria-label="Pipeline"
        className="flex gap-1 border-b border-hairline-pane"
      >
        {TABS.map(([key, label]) => (
          <button
            key={key}
            type="button"
            role="tab"
            id={`pipeline-tab-${key}`}
            aria-selected={tab === key}
            aria-controls={`pipeline-panel-${key}`}
            onClick={() => setTab(key)}
            className={`-mb-px inline-flex items-center gap-1.5 border-b-2 px-3 py-2 text-sm font-medium ${
              tab === key
                ? "border-accent text-ink-900"
                : "border-transparent text-ink-600 hover:text-ink-900"
            }`}
          >
            {label}
            {key === "workbench" && pending > 0 ? (
              <span className="rounded-full bg-partial/15 px-1.5 text-xs text-partial">
                {pending.toLocaleString()}
              </span>
            ) : null}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`pipeline-panel-${tab}`} aria-labelledby={`pipeline-tab-${tab}`}>
        {tab === "upload" ? (
          <div className="flex flex-col gap-6">
            {/* A client organisation's submission comes first; it shows only for such users. */}
            <CaseSubmissionPanel />
            <AddDocumentsPanel queryClient={queryClient} setActiveTab={setTab} />
          </div>
        ) : tab === "intake" ? (
          <IntakeRunPanel />
        ) : (
          <OperationsWorkbench pending={pending} outcomes={outcomes} onOutcome={onOutcome} />
        )}
      </div>
    </section>
  );
}
