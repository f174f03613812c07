import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import type { CaseActionItem } from "@/core/cases/caseDetailQuery";
import { BriefingPanel } from "./BriefingPanel";
import { SealedSnapshotPanel } from "./SealedSnapshotPanel";

/** The Defense tab: the sealed application snapshot above the case briefing. */
export function DefenseTab({
  caseId,
  record,
  readOnly,
  generating,
  briefingError,
  onGenerateBriefing,
  onOpenDocument,
}: {
  caseId: number;
  record: CaseRecord;
  readOnly: boolean;
  generating: boolean;
  briefingError: string | null;
  onGenerateBriefing: () => void;
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  const items = (record as { action_items?: CaseActionItem[] | null }).action_items;
  return (
    <div className="flex flex-col gap-4">
      <SealedSnapshotPanel caseId={caseId} readOnly={readOnly} onOpenSource={onOpenDocument} />
      <BriefingPanel
        briefing={record.case_briefing}
        actionItems={items}
        readOnly={readOnly}
        generating={generating}
        error={briefingError}
        onGenerate={onGenerateBriefing}
        onOpenDocument={onOpenDocument}
      />
    </div>
  );
}
