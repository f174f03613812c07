import { ArrowLeft, Brain, FileText, Loader2, MessageSquare } from "lucide-react";
import { UpdateIntelligenceButton, type CaseIntelligence } from "@/pipeline";
import { Link } from "react-router";
import type { CaseRecord, NewSinceBriefing } from "@/cases/workspace/utils/caseRecord";
import { headerFacts } from "@/cases/workspace/utils/posture";
import type { SidecarMode } from "@/cases/workspace/utils/urlState";

const toggleClass = (pressed: boolean) =>
  `inline-flex items-center gap-1.5 rounded-md px-2.5 py-1.5 text-xs font-medium ${
    pressed
      ? "bg-ink-900 text-ink-fill-foreground"
      : "border border-hairline-input bg-bg text-ink-800 hover:bg-bg-hover"
  }`;

/** The case's identity, its key facts and the sidecar toggles. */
export function CaseHeader({
  caseId,
  caption,
  record,
  sinceBriefing,
  sidecar,
  readOnly,
  onToggleSidecar,
  intelligence,
}: {
  caseId: number | string;
  caption: string;
  record: CaseRecord;
  sinceBriefing: NewSinceBriefing | null;
  sidecar: SidecarMode | null;
  readOnly: boolean;
  onToggleSidecar: (mode: SidecarMode) => void;
  intelligence: CaseIntelligence;
}) {
  const facts = headerFacts(record);
  return (
    <header className="border-b border-hairline-pane bg-bg px-4 pt-3 pb-3 md:px-6">
      <Link
        to="/cases"
        className="inline-flex items-center gap-1 text-xs font-medium text-ink-500 hover:text-ink-900"
      >
        <ArrowLeft aria-hidden="true" className="h-3.5 w-3.5" />
        Back to cases
      </Link>
      <div className="mt-2 flex flex-wrap items-start justify-between gap-3">
        <div className="min-w-0">
          <div className="flex flex-wrap items-center gap-2">
            <span className="rounded bg-bg-tint px-1.5 py-0.5 font-mono text-[11px] font-semibold text-ink-700">
              {`TAR-${caseId}`}
            </span>
            {sinceBriefing?.has_briefing === false ? (
              <span className="rounded bg-partial/10 px-1.5 py-0.5 text-[11px] font-semibold text-partial">
                No briefing yet
              </span>
            ) : null}
          </div>
          <h1 className="font-display mt-1 text-xl font-semibold tracking-tight text-ink-900 md:text-2xl">
            {caption}
          </h1>
          {facts.length > 0 ? (
            <dl className="mt-2 flex flex-wrap gap-x-5 gap-y-1 text-xs">
              {facts.map((f) => (
                <div key={f.label} className="flex gap-1.5">
                  <dt className="text-ink-500">{f.label}</dt>
                  <dd className="font-medium text-ink-800">{f.value}</dd>
                </div>
              ))}
            </dl>
          ) : null}
        </div>
        <div className="flex shrink-0 items-start gap-2">
          {readOnly ? null : (
            <div className="hidden items-start gap-2 md:flex">
              <UpdateIntelligenceButton
                extracting={intelligence.extracting}
                updateStatus={intelligence.updateStatus}
                disabled={intelligence.busy}
                onClick={intelligence.startUpdate}
                onDismiss={intelligence.dismiss}
              />
              <div className="flex flex-col items-end gap-0.5">
                <button
                  type="button"
                  disabled={intelligence.busy}
                  onClick={intelligence.regenerateBriefing}
                  className={`${toggleClass(false)} disabled:cursor-not-allowed disabled:opacity-60`}
                >
                  {intelligence.generating ? (
                    <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
                  ) : (
                    <FileText aria-hidden="true" className="h-3.5 w-3.5" />
                  )}
                  Regenerate Briefing
                </button>
                {intelligence.briefingError ? (
                  <p role="alert" className="max-w-64 text-right text-[11px] text-denied">
                    {intelligence.briefingError}
                  </p>
                ) : null}
              </div>
            </div>
          )}
          <button
            type="button"
            aria-label="Open case intelligence"
            aria-pressed={sidecar === "intel"}
            onClick={() => onToggleSidecar("intel")}
            className={toggleClass(sidecar === "intel")}
          >
            <Brain aria-hidden="true" className="h-3.5 w-3.5" />
            Intelligence
          </button>
          {readOnly ? null : (
            <button
              type="button"
              aria-label="Chat: Ask Merid"
              aria-pressed={sidecar === "ask"}
              onClick={() => onToggleSidecar("ask")}
              className={toggleClass(sidecar === "ask")}
            >
              <MessageSquare aria-hidden="true" className="h-3.5 w-3.5" />
              Ask Merid
            </button>
          )}
        </div>
      </div>
    </header>
  );
}
