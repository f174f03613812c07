import { Loader2, RefreshCw } from "lucide-react";
import { updateButtonView, type UpdateStatus } from "../utils/intelligenceUpdate";

export interface UpdateIntelligenceButtonProps {
  extracting: boolean;
  updateStatus: UpdateStatus;
  disabled: boolean;
  onClick: () => void;
  onDismiss: () => void;
}

const TONE = {
  default: "border-hairline-input bg-bg text-ink-800 hover:bg-bg-hover",
  success: "border-granted/40 bg-granted/10 text-granted hover:bg-granted/15",
  warning: "border-partial/40 bg-partial/10 text-partial hover:bg-partial/15",
} as const;

/**
 * Starts the case's intelligence update and tells how it went. A finished status turns the
 * button into its dismiss control, which stays usable while other work runs.
 */
export function UpdateIntelligenceButton({
  extracting,
  updateStatus,
  disabled,
  onClick,
  onDismiss,
}: UpdateIntelligenceButtonProps) {
  const view = updateButtonView(updateStatus);
  const spinning = extracting && !view.dismissible;
  return (
    <div className="flex flex-col items-end gap-0.5">
      <button
        type="button"
        disabled={view.dismissible ? false : disabled}
        title={view.dismissible ? "Dismiss" : undefined}
        onClick={view.dismissible ? onDismiss : onClick}
        className={`inline-flex items-center gap-1.5 rounded-md border px-2.5 py-1.5 text-xs font-medium disabled:cursor-not-allowed disabled:opacity-60 ${TONE[view.tone]}`}
      >
        {spinning ? (
          <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
        ) : (
          <RefreshCw aria-hidden="true" className="h-3.5 w-3.5" />
        )}
        {view.label}
      </button>
      {view.note ? (
        <p className="max-w-64 text-right text-[11px] text-partial">{view.note}</p>
      ) : null}
    </div>
  );
}
