import { useQueueStats } from "../../api/queue";
import { readQueueStats } from "../../utils/processingQueue";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function Tile({ label, value, tone }: { label: string; value: number; tone?: "danger" | "muted" }) {
  const valueTone =
    tone === "danger" ? "text-denied" : tone === "muted" ? "text-ink-500" : "text-ink-900";
  return (
    <div className="rounded-lg border border-paper-border bg-paper px-3 py-2">
      <dt className="text-xs text-ink-600">{label}</dt>
      <dd className={`font-display text-xl font-semibold tabular-nums ${valueTone}`}>
        {value.toLocaleString()}
      </dd>
    </div>
  );
}

/** The queue's live counters: read-only diagnostics that refresh on their own. */
export function PipelineStatusTiles() {
  const query = useQueueStats();
  if (query.isPending) return <p className="text-sm text-ink-600">Loading stats…</p>;
  if (query.isError) {
    return (
      <p role="alert" className="text-sm text-denied">
        Error: {messageOf(query.error)}
      </p>
    );
  }
  const stats = readQueueStats(query.data);
  return (
    <div className="flex flex-col gap-3">
      <p className="flex items-center gap-2 text-xs text-ink-600">
        <span aria-hidden="true" className="h-2 w-2 rounded-full bg-granted" />
        Live diagnostics · read-only · refreshes automatically
      </p>
      <dl className="grid grid-cols-2 gap-2 sm:grid-cols-5">
        <Tile label="Classification review" value={stats.needsReview} />
        <Tile label="Processing" value={stats.processing} />
        <Tile label="Ready to process" value={stats.ready} />
        <Tile
          label="Needs attention"
          value={stats.attention}
          tone={stats.attention > 0 ? "danger" : undefined}
        />
        <Tile label="Completed (7d)" value={stats.completed} tone="muted" />
      </dl>
      {!stats.workerAvailable && stats.queued > 0 ? (
        <p className="text-sm text-partial">
          No standalone queue worker is running — queued documents drain through manually triggered
          pipeline runs, not on their own.
        </p>
      ) : null}
    </div>
  );
}
