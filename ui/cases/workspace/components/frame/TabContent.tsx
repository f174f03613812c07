import type { CaseRecord, NewSinceBriefing } from "@/cases/workspace/utils/caseRecord";
import type { TabLabel } from "@/cases/workspace/utils/urlState";
import { CoverageTab } from "../coverage/CoverageTab";
import { OverviewTab } from "../overview/OverviewTab";
import { UnavailableTab } from "../UnavailableTab";

export interface TabContentProps {
  tab: TabLabel;
  caseId: number;
  caption: string;
  record: CaseRecord;
  sinceBriefing: NewSinceBriefing | null;
  readOnly: boolean;
  /** Width of the tab's area in pixels, which decides the Overview's columns. */
  canvasWidth: number;
  onOpenDocument: (id: number, citation?: unknown) => void;
  onTab: (tab: TabLabel) => void;
  onAsk: (question: string) => void;
}

/** The body of the chosen tab. */
export function TabContent(props: TabContentProps) {
  switch (props.tab) {
    case "Overview":
      return (
        <OverviewTab
          caseId={props.caseId}
          caption={props.caption}
          record={props.record}
          sinceBriefing={props.sinceBriefing}
          readOnly={props.readOnly}
          canvasWidth={props.canvasWidth}
          onOpenDocument={(id) => props.onOpenDocument(id)}
          onOpenDocuments={() => props.onTab("Documents")}
          onAsk={props.onAsk}
        />
      );
    case "Coverage":
      return <CoverageTab caseId={props.caseId} />;
    default:
      return <UnavailableTab tab={props.tab} />;
  }
}
