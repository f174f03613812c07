import { useQuery } from "@tanstack/react-query";
import { RefreshCw } from "lucide-react";
import { useMemo } from "react";
import { toPositiveId } from "@/core/cases/positiveId";
import { queryKeys } from "@/core/queryKeys";
import {
  applicationSnapshotsQuery,
  useReviewSnapshot,
} from "@/cases/workspace/api/applicationSnapshots";
import { parseDate, shortDate } from "@/cases/workspace/utils/format";
import {
  REVIEW_DECISIONS,
  freshnessOf,
  reviewStateOf,
  type ApplicationSnapshot,
} from "@/cases/workspace/utils/snapshot";
import { buttonClass, Card } from "../Card";
import { useFollowRefresh } from "../refresh/useFollowRefresh";
import { SnapshotBody } from "./SnapshotBody";
import { chipClass } from "./tones";

function ReviewButtons({ caseId, snapshot }: { caseId: number; snapshot: ApplicationSnapshot }) {
  const review = useReviewSnapshot(caseId);
  const current = reviewStateOf(snapshot.review_state).key;
  const id = snapshot.id;
  if (id === undefined || id === null) return null;
  return (
    <div className="flex flex-col gap-1">
      <div className="flex flex-wrap items-center gap-1.5">
        <span className="text-ink-500">Attorney review</span>
        {REVIEW_DECISIONS.map((d) => (
          <button
            key={d.state}
            type="button"
            disabled={review.isPending || current === d.state}
            aria-pressed={current === d.state}
            onClick={() => review.mutate({ snapshotId: id, reviewState: d.state })}
            className={buttonClass}
          >
            {d.label}
          </button>
        ))}
      </div>
      {review.isError ? (
        <p role="alert" className="text-xs text-denied">
          {review.error.message}
        </p>
      ) : null}
    </div>
  );
}

function SnapshotHeader({
  caseId,
  snapshot,
  readOnly,
}: {
  caseId: number;
  snapshot: ApplicationSnapshot;
  readOnly: boolean;
}) {
  const review = reviewStateOf(snapshot.review_state);
  const fresh = freshnessOf(snapshot);
  const sealed = parseDate(snapshot.created_at);
  return (
    <div className="mb-3 flex flex-col gap-1.5 text-xs text-ink-600">
      <div className="flex flex-wrap items-center gap-2">
        <span className={chipClass(review.tone)}>{review.label}</span>
        <span className={chipClass(fresh.tone)}>{fresh.label}</span>
        {snapshot.snapshot_digest ? (
          <span title={snapshot.snapshot_digest} className="font-mono text-ink-500">
            {`${snapshot.snapshot_digest.slice(0, 19)}…`}
          </span>
        ) : null}
      </div>
      {sealed ? <p>{`sealed ${shortDate(sealed)}`}</p> : null}
      {snapshot.stale_at ? (
        <p className="text-partial">
          {snapshot.stale_reason || "Marked stale by newer case material."}
        </p>
      ) : fresh.label === "Freshness unverified" ? (
        <p className="text-partial">
          The live projection could not be validated — currency is unknown, not confirmed.
        </p>
      ) : null}
      {readOnly ? null : <ReviewButtons caseId={caseId} snapshot={snapshot} />}
    </div>
  );
}

/** The case's current sealed application snapshot; reloads itself once per change. */
export function SealedSnapshotPanel({
  caseId,
  readOnly,
  onOpenSource,
}: {
  caseId: unknown;
  readOnly: boolean;
  onOpenSource: (documentId: number, citation: unknown) => void;
}) {
  const id = toPositiveId(caseId);
  const query = useQuery(applicationSnapshotsQuery(id));
  const key = useMemo(() => queryKeys.applicationSnapshots(id ?? ""), [id]);
  const { reload } = useFollowRefresh(key, id, query.data !== undefined);
  if (id === null) return null;

  const view = query.data;
  const snapshot = view?.kind === "ready" ? view.current : null;
  const title = snapshot
    ? `Defense Brief — Application snapshot v${snapshot.snapshot_version ?? ""}`
    : "Defense Brief — Application snapshot";
  let body;
  if (!view) {
    body = query.isError ? (
      <p className="text-xs text-ink-600">
        The sealed snapshot could not be verified for this case.
      </p>
    ) : (
      <p role="status" className="text-xs text-ink-600">
        Loading sealed snapshot…
      </p>
    );
  } else if (view.kind === "unavailable") {
    body = (
      <p className="text-xs text-ink-600">
        The snapshot runtime is not active in this environment.
      </p>
    );
  } else if (view.kind === "unverified") {
    body = (
      <p className="text-xs text-partial">
        The sealed snapshot could not be verified for this case.
      </p>
    );
  } else if (!snapshot) {
    body = (
      <p className="text-xs text-ink-600">
        No sealed application snapshot exists for this case yet.
      </p>
    );
  } else {
    body = (
      <>
        <SnapshotHeader caseId={id} snapshot={snapshot} readOnly={readOnly} />
        <SnapshotBody snapshot={snapshot} onOpenSource={onOpenSource} />
      </>
    );
  }
  return (
    <Card
      title={title}
      action={
        <button
          type="button"
          aria-label="Refresh sealed snapshot"
          onClick={reload}
          className={buttonClass}
        >
          <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
          Refresh
        </button>
      }
    >
      {body}
    </Card>
  );
}
