import {
  documentsOf,
  type CaseRecord,
  type NewSinceBriefing,
} from "@/cases/workspace/utils/caseRecord";
import type { DocsView, TabLabel } from "@/cases/workspace/utils/urlState";
import { CoverageTab } from "../coverage/CoverageTab";
import { CourtDocketTab } from "../docket/CourtDocketTab";
import type { DocketFrame } from "../docket/useDocketFrame";
import { DefenseTab } from "../defense/DefenseTab";
import { DocumentsTab } from "../documents/DocumentsTab";
import { ModulesTab } from "../modules/ModulesTab";
import type { HandOffMode } from "../documents/SelectionToolbar";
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
  /** The document open in the Documents tab's viewer and the citation it was opened from. */
  selectedDocument: { id: number; citation: unknown } | null;
  docsView: DocsView;
  docsQuery: string;
  onDocsView: (view: DocsView) => void;
  onDocsQuery: (query: string) => void;
  onSelectDocument: (id: number) => void;
  onCloseDocument: () => void;
  onHandOff: (mode: HandOffMode, ids: number[]) => void;
  /** The docket state the frame keeps across tabs. */
  docket: DocketFrame;
  generatingBriefing: boolean;
  briefingError: string | null;
  onGenerateBriefing: () => void;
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
          onOpenModules={() => props.onTab("Modules")}
          onAsk={props.onAsk}
        />
      );
    case "Modules":
      return (
        <ModulesTab
          caseId={props.caseId}
          record={props.record}
          readOnly={props.readOnly}
          onOpenDocument={props.onOpenDocument}
          onTab={props.onTab}
        />
      );
    case "Defense":
      return (
        <DefenseTab
          caseId={props.caseId}
          record={props.record}
          readOnly={props.readOnly}
          generating={props.generatingBriefing}
          briefingError={props.briefingError}
          onGenerateBriefing={props.onGenerateBriefing}
          onOpenDocument={props.onOpenDocument}
        />
      );
    case "Documents":
      return (
        <DocumentsTab
          caseId={props.caseId}
          documents={documentsOf(props.record)}
          canonicalTruth={props.record.canonical_truth ?? null}
          readOnly={props.readOnly}
          selectedDocumentId={props.selectedDocument?.id ?? null}
          evidenceCitation={props.selectedDocument?.citation ?? null}
          view={props.docsView}
          query={props.docsQuery}
          onView={props.onDocsView}
          onQuery={props.onDocsQuery}
          onOpenDocument={props.onSelectDocument}
          onCloseDocument={props.onCloseDocument}
          onHandOff={props.onHandOff}
        />
      );
    case "Docket":
      return (
        <CourtDocketTab
          frame={props.docket}
          readOnly={props.readOnly}
          documents={documentsOf(props.record)}
          selectedDocument={props.selectedDocument}
          onOpenDocument={props.onSelectDocument}
          onCloseDocument={props.onCloseDocument}
        />
      );
    case "Coverage":
      return <CoverageTab caseId={props.caseId} />;
    default:
      return <UnavailableTab tab={props.tab} />;
  }
}
