import { Landmark, Loader2, RefreshCw } from "lucide-react";
import { parseDate, shortDate } from "../../utils/format";
import { refreshButton } from "../../utils/docket/poll";
import type { DocketResponse } from "../../utils/docket/types";
import { buttonClass } from "../Card";

export function syncedText(value: unknown): string | null {
  const date = parseDate(value);
  return date ? `synced ${shortDate(date)}` : null;
}

/** The provider's mark, the heading, the index and sync date, and the refresh button. */
export function DocketHeader({
  docket,
  provider,
  readOnly,
  loading,
  halted,
  onRefresh,
}: {
  docket: DocketResponse;
  provider: string;
  readOnly: boolean;
  loading: boolean;
  halted: boolean;
  onRefresh: () => void;
}) {
  const button = refreshButton(docket, { loading, halted });
  const synced = syncedText(docket.last_synced_at);
  return (
    <header className="flex flex-wrap items-center gap-3">
      <span
        role="img"
        aria-label={provider}
        title={`Docket data mirrored from ${provider}`}
        className="inline-flex h-9 w-9 items-center justify-center rounded-lg bg-ink-900 text-ink-fill-foreground"
      >
        <Landmark aria-hidden="true" className="h-4 w-4" />
      </span>
      <div className="min-w-0 flex-1">
        <h2 className="font-display text-lg font-semibold tracking-tight text-ink-900">
          Court Docket
        </h2>
        <p className="text-xs text-ink-600">
          {[docket.nyscef_index_number, synced].filter(Boolean).join(" · ")}
        </p>
      </div>
      {!readOnly ? (
        <button
          type="button"
          className={buttonClass}
          disabled={button.disabled}
          onClick={onRefresh}
        >
          {button.busy ? (
            <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
          ) : (
            <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
          )}
          {button.text}
        </button>
      ) : null}
    </header>
  );
}
