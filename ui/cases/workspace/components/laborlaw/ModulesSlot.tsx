import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import { Card } from "../Card";
import { LaborLawCard } from "./LaborLawCard";

/** The venue the analysis is read against: "<county> Supreme Court", else the court. */
export function venueName(record: CaseRecord): string | null {
  if (record.county && record.county.trim() !== "") return `${record.county} Supreme Court`;
  return record.court && record.court.trim() !== "" ? record.court : null;
}

/** The Modules tab's place for the Labor Law analysis until the full tab is built. */
export function ModulesSlot({
  caseId,
  record,
  onOpenDocument,
}: {
  caseId: number;
  record: CaseRecord;
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  return (
    <div className="flex flex-col gap-4">
      <Card title="Drafts & Deliverables">
        <LaborLawCard
          caseId={caseId}
          venueName={venueName(record)}
          onOpenDocument={onOpenDocument}
        />
      </Card>
      <p className="text-xs text-ink-500">
        The other practice modules and drafting workflows are not part of this build.
      </p>
    </div>
  );
}
