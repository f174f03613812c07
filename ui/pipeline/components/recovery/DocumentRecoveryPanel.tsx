import { Loader2 } from "lucide-react";
import { useState } from "react";
import { Link } from "react-router";
import { useReadOnly } from "@/core/frame/guards";
import { useRecoveryPreview, useStartPortfolioRecovery } from "../../api/recovery";
import { humanizeActionError } from "../../utils/humanizeActionError";
import { recoveryTexts } from "../../utils/ingestionStrip";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

/** Sends every failed or unreadable document of the portfolio through text recovery again. */
export function DocumentRecoveryPanel() {
  const { readOnly } = useReadOnly();
  const preview = useRecoveryPreview();
  const start = useStartPortfolioRecovery();
  const [armed, setArmed] = useState(false);
  const [outcome, setOutcome] = useState<{ failed: boolean; text: string } | null>(null);

  const run = async () => {
    setArmed(false);
    setOutcome(null);
    try {
      const answer = await start.mutateAsync();
      const cases = answer.cases ?? 0;
      setOutcome({
        failed: false,
        text:
          cases > 0
            ? answer.already_running
              ? `A recovery run is already in progress across ${plural(cases, "case")}. Counts update as it works.`
              : `Recovery started across ${plural(cases, "case")}, one at a time. It continues in the background — you can leave this page.`
            : "Nothing was outstanding — every document is already processed.",
      });
    } catch (error) {
      setOutcome({
        failed: true,
        text: `Could not start recovery: ${humanizeActionError(messageOf(error)).summary}`,
      });
    }
  };

  let body;
  if (preview.isPending) {
    body = <p className="text-sm text-ink-600">Checking what’s outstanding…</p>;
  } else if (preview.isError) {
    body = (
      <p
        role="alert"
        className="rounded-md border border-denied-soft bg-denied-faint px-3 py-2 text-sm"
      >
        {humanizeActionError(messageOf(preview.error)).summary}
      </p>
    );
  } else {
    const texts = recoveryTexts(preview.data);
    const cases = preview.data.cases ?? [];
    body = (
      <div className="flex flex-col gap-3 text-sm text-ink-800">
        {texts.nothing ? (
          <p>Every document across the portfolio has been processed. Nothing to recover.</p>
        ) : null}
        {texts.recoverableLine ? <p>{texts.recoverableLine}</p> : null}
        {texts.decisionsLine ? <p>{texts.decisionsLine}</p> : null}
        <p className="text-xs text-ink-600">
          Each one is retried through the text-recovery cascade — the file’s own text first, then
          OCR of its pages on this service. Photographs, video, and anything you’ve discarded are
          left alone.
        </p>
        {cases.length > 0 ? (
          <div className="flex flex-wrap items-center gap-2">
            <span className="text-xs font-medium text-ink-600">Affected cases:</span>
            {cases.map((c) => (
              <Link
                key={c.case_id}
                to={`/cases/${c.case_id}?tab=Documents`}
                className="rounded border border-paper-border-strong px-2 py-0.5 text-xs hover:bg-bg-hover"
              >
                {c.case_caption || `Case ${c.case_id}`}
                {(c.needs_decision ?? 0) > 0 ? ` · ${c.needs_decision} decide` : ""}
              </Link>
            ))}
          </div>
        ) : null}
        {texts.recoverable > 0 && !readOnly ? (
          <div className="flex flex-wrap items-center gap-2">
            <button
              type="button"
              disabled={start.isPending}
              onClick={() => (armed ? void run() : setArmed(true))}
              className={`inline-flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium disabled:opacity-60 ${
                armed
                  ? "bg-denied text-denied-fill-foreground"
                  : "bg-ink-900 text-ink-fill-foreground hover:opacity-90"
              }`}
            >
              {start.isPending ? (
                <>
                  <Loader2
                    aria-hidden="true"
                    className="h-4 w-4 animate-spin motion-reduce:animate-none"
                  />{" "}
                  Starting…
                </>
              ) : armed ? (
                `Confirm — recover ${texts.recoverable.toLocaleString()} document${texts.recoverable === 1 ? "" : "s"}`
              ) : (
                "Recover all documents"
              )}
            </button>
            {armed ? (
              <button
                type="button"
                className="text-sm text-ink-700 hover:underline"
                onClick={() => setArmed(false)}
              >
                Cancel
              </button>
            ) : null}
          </div>
        ) : null}
        {outcome ? (
          <p role="status" className={outcome.failed ? "text-denied" : "text-ink-800"}>
            {outcome.text}
          </p>
        ) : null}
      </div>
    );
  }

  return (
    <section
      aria-labelledby="document-recovery"
      className="rounded-xl border border-paper-border bg-paper p-5"
    >
      <h2 id="document-recovery" className="font-display text-lg font-semibold text-ink-900">
        Document recovery
      </h2>
      <p className="mb-3 text-sm text-ink-600">
        Push every document that failed or came back unreadable through the full text-recovery
        cascade, across the whole portfolio.
      </p>
      {body}
    </section>
  );
}
