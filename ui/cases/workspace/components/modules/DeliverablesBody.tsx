import { Link } from "react-router";
import { ROLE_GROUPS } from "@/core/roles";
import { useMe } from "@/core/session/me";
import type { WorkflowTemplate } from "@/cases/workspace/utils/modules";
import type { ActiveRun } from "@/cases/workspace/utils/workflows";
import { buttonClass } from "../Card";
import { LaborLawCard } from "../laborlaw/LaborLawCard";
import { BetaChip } from "./BetaChip";
import { RunHistory } from "./RunHistory";

/** What was produced on the case: briefing and reports links, the analysis, the run history. */
export function DeliverablesBody({
  caseId,
  venueName,
  templates,
  readOnly,
  followBusy,
  onFollow,
  onOpenDefense,
  onOpenDocument,
}: {
  caseId: number;
  venueName: string | null;
  templates: readonly WorkflowTemplate[];
  readOnly: boolean;
  followBusy: boolean;
  onFollow: (run: ActiveRun) => void;
  onOpenDefense: () => void;
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  const { me } = useMe();
  const mayOpenReports = !!me?.role && (ROLE_GROUPS.reports as readonly string[]).includes(me.role);
  return (
    <div className="flex flex-col gap-4">
      <p className="text-xs text-ink-600">
        Everything produced on this case — workflow drafts (with downloads below), the case
        briefing, and exports. Filed and served documents live in the Documents tab.
      </p>
      <div className="flex flex-wrap gap-2">
        <button type="button" onClick={onOpenDefense} className={buttonClass}>
          Case briefing &amp; action items
        </button>
        {mayOpenReports ? (
          <Link to="/reports" className={buttonClass}>
            Portfolio reports
          </Link>
        ) : null}
      </div>
      <LaborLawCard caseId={caseId} venueName={venueName} onOpenDocument={onOpenDocument} />
      <div>
        <h4 className="mb-2 flex items-center gap-2 text-xs font-semibold tracking-wide text-ink-700 uppercase">
          Workflow run history <BetaChip />
        </h4>
        <RunHistory
          caseId={caseId}
          templates={templates}
          readOnly={readOnly}
          followBusy={followBusy}
          onFollow={onFollow}
        />
      </div>
    </div>
  );
}
