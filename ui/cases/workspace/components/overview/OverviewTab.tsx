import { useMe } from "@/core/session/me";
import type { CaseNote, CaseRecord, NewSinceBriefing } from "@/cases/workspace/utils/caseRecord";
import { overviewColumns } from "@/cases/workspace/utils/layout";
import { ActivityThread } from "./ActivityThread";
import { CasePosture } from "./CasePosture";
import { CounselPanel } from "./CounselPanel";
import { MatterPulsePanel } from "../pulse/MatterPulsePanel";
import { LatestUpdates } from "./LatestUpdates";
import { NotesPanel } from "./NotesPanel";

export interface OverviewTabProps {
  caseId: number;
  caption: string;
  record: CaseRecord;
  sinceBriefing: NewSinceBriefing | null;
  readOnly: boolean;
  canvasWidth: number;
  onOpenDocument: (id: number) => void;
  onOpenDocuments: () => void;
  onOpenModules: () => void;
  onAsk?: (question: string) => void;
}

/** The Overview tab: posture and updates on the left; thread, counsel and notes on the right. */
export function OverviewTab(props: OverviewTabProps) {
  const { me } = useMe();
  const canEdit = me?.role === "admin" || me?.role === "attorney";
  const notes: CaseNote[] = Array.isArray(props.record.notes) ? props.record.notes : [];
  const { twoColumns, factColumns } = overviewColumns(props.canvasWidth);
  return (
    <div className="flex flex-col gap-4">
      <MatterPulsePanel
        caseId={props.caseId}
        onOpenDocument={props.onOpenDocument}
        onOpenModules={props.onOpenModules}
      />
      <div
        className={`grid gap-4 ${twoColumns ? "grid-cols-[minmax(0,3fr)_minmax(0,2fr)]" : "grid-cols-1"}`}
      >
        <div className="flex min-w-0 flex-col gap-4">
          <CasePosture
            caseId={props.caseId}
            caption={props.caption}
            record={props.record}
            canEdit={canEdit}
            factColumns={factColumns}
            onAsk={props.readOnly ? undefined : props.onAsk}
          />
          <LatestUpdates
            record={props.record}
            sinceBriefing={props.sinceBriefing}
            onOpenDocument={props.onOpenDocument}
            onOpenDocuments={props.onOpenDocuments}
          />
        </div>
        <div className="flex min-w-0 flex-col gap-4">
          <ActivityThread caseId={props.caseId} readOnly={props.readOnly} />
          <CounselPanel caseId={props.caseId} readOnly={props.readOnly} />
          <NotesPanel caseId={props.caseId} notes={notes} readOnly={props.readOnly} />
        </div>
      </div>
    </div>
  );
}
