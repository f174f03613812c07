import { useQueryClient } from "@tanstack/react-query";
import { useParams } from "react-router";
import { captionDisplay } from "@/core/cases/captionDisplay";
import { useCaseDetail } from "@/core/cases/caseDetailQuery";
import { CaseLoading } from "@/core/frame/loading";
import { useReadOnly } from "@/core/frame/guards";
import { useNewSinceBriefing } from "../api/newSinceBriefing";
import { cachedCaption } from "../utils/cachedCaption";
import { rawCaption, type CaseRecord } from "../utils/caseRecord";
import { toPositiveId } from "@/core/cases/positiveId";
import { CaseRail } from "./frame/CaseRail";
import { FailedState, OfflineState } from "./frame/PageStates";
import { Workspace } from "./frame/Workspace";
import { useWorkspaceUrl } from "./useWorkspaceUrl";

/** The page of one case at /cases/:id. */
export function CaseWorkspaceView() {
  const { id: routeId = "" } = useParams();
  // Only a canonical positive id reaches the service; anything else is no case at all.
  const caseId = toPositiveId(routeId);
  const id = caseId === null ? "" : String(caseId);
  const client = useQueryClient();
  const query = useCaseDetail(id);
  const { readOnly } = useReadOnly();
  const url = useWorkspaceUrl();
  const sinceBriefing = useNewSinceBriefing(id);
  const reload = () => void query.refetch();
  const paused = query.fetchStatus === "paused";

  let body;
  if (!query.data && query.isLoading) {
    body = <CaseLoading caption={cachedCaption(client, id) ?? undefined} />;
  } else if (!query.data && paused && !query.error) {
    body = <OfflineState onRetry={reload} />;
  } else if (caseId === null || !query.data || query.error) {
    body = <FailedState error={query.error} onRetry={reload} />;
  } else {
    const record = query.data as CaseRecord;
    body = (
      <Workspace
        caseId={caseId}
        caption={captionDisplay(rawCaption(record))}
        record={record}
        sinceBriefing={sinceBriefing}
        readOnly={readOnly}
        offline={paused}
        url={url}
        onReload={reload}
      />
    );
  }

  return (
    <div className="flex md:h-full md:min-h-[32rem]">
      <CaseRail activeId={id} />
      <div className="flex min-w-0 flex-1 flex-col md:min-h-0">{body}</div>
    </div>
  );
}
