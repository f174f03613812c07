import { Activity, Inbox, ListOrdered, ScanSearch, Tags } from "lucide-react";
import type { ReactNode } from "react";
import type { RowOutcome } from "../../utils/processingQueue";
import { PipelineStatusTiles } from "../monitor/PipelineStatusTiles";
import { ProcessingQueuePanel } from "../monitor/ProcessingQueuePanel";
import { DocumentRecoveryPanel } from "../recovery/DocumentRecoveryPanel";
import { ClassificationCleanupPanel } from "./ClassificationCleanupPanel";
import { IntakeHoldsPanel } from "./IntakeHoldsPanel";
import { OcrReviewPanel } from "./OcrReviewPanel";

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

export interface OperationsWorkbenchProps {
  /** Staged intakes still `pending`, for the holds badge. */
  pending: number;
  /** Processing-queue row outcomes, kept by the page so that they outlive a tab switch. */
  outcomes: Readonly<Record<number, RowOutcome>>;
  onOutcome: (documentId: number, outcome: RowOutcome | null) => void;
}

/** Live counters, recovery, cleanup, held files, the processing queue and classification review. */
export function OperationsWorkbench({ pending, outcomes, onOutcome }: OperationsWorkbenchProps) {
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
        description="Clear the documents that are only waiting because of out-of-date information — sorted before we could read them, or marked as a bad scan that has since been fixed."
      >
        <ClassificationCleanupPanel />
      </Section>
      <Section
        id="workbench-holds"
        title="Intake holds"
        icon={<Inbox className={ICON} />}
        badge={pending}
        description="Files held for a human decision before processing — low confidence or near-duplicate. Approve, reject, or reassign."
      >
        <IntakeHoldsPanel />
      </Section>
      <Section
        id="workbench-queue"
        title="Processing queue"
        icon={<ListOrdered className={ICON} />}
        description="Documents still processing, or failed and worth a retry. Completed and expected no-text files aren't shown."
      >
        <ProcessingQueuePanel outcomes={outcomes} onOutcome={onOutcome} />
      </Section>
      <Section
        id="workbench-ocr"
        title="OCR review"
        icon={<ScanSearch className={ICON} />}
        description="Confirm or fix the document type on completed documents. Approve, reject, or change the class — the row leaves the list once you act."
      >
        <OcrReviewPanel />
      </Section>
    </div>
  );
}
