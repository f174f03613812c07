import { Activity, Inbox, ListOrdered, ScanSearch, Tags } from "lucide-react";
import { useCallback, useState, type ReactNode } from "react";
import { useReadOnly } from "@/core/frame/guards";
import { usePendingStagedCount } from "../api/staging";
import type { RowOutcome } from "../utils/processingQueue";
import { PipelineStatusTiles } from "./monitor/PipelineStatusTiles";
import { ProcessingQueuePanel } from "./monitor/ProcessingQueuePanel";
import { DocumentRecoveryPanel } from "./recovery/DocumentRecoveryPanel";

type Tab = "upload" | "intake" | "workbench";

const TABS: readonly [Tab, string][] = [
  ["upload", "Add documents"],
  ["intake", "Intake"],
  ["workbench", "Workbench"],
];

function Unavailable({ children }: { children: ReactNode }) {
  return <p className="text-sm text-ink-600">{children}</p>;
}

function Section({
  id,
  title,
  icon,
  badge = 0,
  description,
  children,
}: {
  id: string;
  title: string;
  icon: ReactNode;
  badge?: number;
  description?: string;
  children: ReactNode;
}) {
  return (
    <section aria-labelledby={id} className="rounded-xl border border-paper-border bg-paper p-5">
      <h2
        id={id}
        className="flex items-center gap-2 font-display text-lg font-semibold text-ink-900"
      >
        <span aria-hidden="true" className="text-ink-600">
          {icon}
        </span>
        {title}
        {badge > 0 ? (
          <span className="rounded-full bg-partial/15 px-2 text-xs font-medium text-partial">
            {badge.toLocaleString()}
          </span>
        ) : null}
      </h2>
      {description ? <p className="mb-3 text-sm text-ink-600">{description}</p> : null}
      <div className={description ? "" : "mt-3"}>{children}</div>
    </section>
  );
}

const ICON = "h-4 w-4";

function Workbench({
  pending,
  outcomes,
  onOutcome,
}: {
  pending: number;
  outcomes: Readonly<Record<number, RowOutcome>>;
  onOutcome: (documentId: number, outcome: RowOutcome | null) => void;
}) {
  return (
    <div className="flex flex-col gap-5">
      <div>
        <h2 className="font-display text-xl font-semibold text-ink-900">Operations workbench</h2>
        <p className="text-sm text-ink-600">
          Live status, files needing review, the processing queue, and OCR review — all in one
          place.
        </p>
      </div>
      <Section id="workbench-status" title="Status" icon={<Activity className={ICON} />}>
        <PipelineStatusTiles />
      </Section>
      <DocumentRecoveryPanel />
      <Section
        id="workbench-cleanup"
        title="Classification cleanup"
        icon={<Tags className={ICON} />}
      >
        <Unavailable>Classification cleanup is not available yet in this build.</Unavailable>
      </Section>
      <Section
        id="workbench-holds"
        title="Intake holds"
        icon={<Inbox className={ICON} />}
        badge={pending}
      >
        <Unavailable>Deciding intake holds is not available yet in this build.</Unavailable>
      </Section>
      <Section
        id="workbench-queue"
        title="Processing queue"
        icon={<ListOrdered className={ICON} />}
        description="Documents still processing, or failed and worth a retry. Completed and expected no-text files aren't shown."
      >
        <ProcessingQueuePanel outcomes={outcomes} onOutcome={onOutcome} />
      </Section>
      <Section id="workbench-ocr" title="OCR review" icon={<ScanSearch className={ICON} />}>
        <Unavailable>OCR review is not available yet in this build.</Unavailable>
      </Section>
    </div>
  );
}

/** The firm-wide pipeline page: adding documents, folder intake and the operations workbench. */
export function PipelineView() {
  const { readOnly } = useReadOnly();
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
          <Unavailable>
            Adding documents and case submissions from this page are not available yet in this
            build. Documents can be uploaded from a case’s Documents tab.
          </Unavailable>
        ) : tab === "intake" ? (
          <Unavailable>Folder intake runs are not available yet in this build.</Unavailable>
        ) : (
          <Workbench pending={pending} outcomes={outcomes} onOutcome={onOutcome} />
        )}
      </div>
    </section>
  );
}
