import { Loader2 } from "lucide-react";
import { useRef, useState } from "react";
import { useReviewCleanupPreview, useStartReviewCleanup } from "../../api/review";
import { cleanupCounts, cleanupOutcomeText } from "../../utils/reviewQueue";
import { humanizeActionError } from "../../utils/humanizeActionError";
import { ActionFeedback, type ActionOutcome } from "../ActionFeedback";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const n = (value: number) => value.toLocaleString();
const documents = (count: number) => (count === 1 ? "document" : "documents");

const BUTTON =
  "inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm font-medium disabled:opacity-60";

/** Clears the review items that wait only because of out-of-date information, after a confirm. */
export function ClassificationCleanupPanel() {
  const preview = useReviewCleanupPreview();
  const start = useStartReviewCleanup();
  const [armed, setArmed] = useState(false);
  const [feedback, setFeedback] = useState<ActionOutcome>(null);
  const inFlight = useRef(false);

  if (preview.isPending) return <p className="text-sm text-ink-600">Checking the review queue…</p>;
  if (preview.isError) {
    return (
      <p role="alert" className="text-sm text-denied">
        {humanizeActionError(messageOf(preview.error)).summary}
      </p>
    );
  }
  const counts = cleanupCounts(preview.data);

  const onPress = async () => {
    if (!armed) {
      setArmed(true);
      return;
    }
    setArmed(false);
    if (inFlight.current) return;
    inFlight.current = true;
    setFeedback(null);
    try {
      const answer = await start.mutateAsync();
      setFeedback({ kind: "ok", text: cleanupOutcomeText(answer) });
    } catch (error) {
      const { summary, detail } = humanizeActionError(messageOf(error));
      setFeedback({ kind: "err", text: `Could not start the cleanup: ${summary}`, detail });
    } finally {
      inFlight.current = false;
    }
  };

  return (
    <div className="flex flex-col gap-3 text-sm text-ink-800">
      <ActionFeedback feedback={feedback} />
      {counts.clearable === 0 ? (
        <p>
          Nothing here can be cleared automatically. The {n(counts.waiting)}{" "}
          {documents(counts.waiting)} still waiting need a person to look at them.
        </p>
      ) : (
        <>
          <p>
            {n(counts.waiting)} completed {documents(counts.waiting)}{" "}
            {counts.waiting === 1 ? "needs" : "need"} classification review. {n(counts.clearable)}{" "}
            of them can be cleared without you.
          </p>
          <ul className="flex flex-col gap-1">
            {counts.reclassify > 0 ? (
              <li>
                • {n(counts.reclassify)} will have their document type worked out again. These were
                sorted before we could read them, so the answer was a guess from the filename. We
                can read them now.
              </li>
            ) : null}
            {counts.clearNow > 0 ? (
              <li>
                • {n(counts.clearNow)} are marked &quot;bad scan&quot; but now have clean, readable
                text. That mark is out of date and will be removed.
              </li>
            ) : null}
            {counts.pending > 0 ? (
              <li className="text-ink-500">
                • A further {n(counts.pending)} are marked &quot;bad scan&quot; and have text, but
                we&apos;re not yet confident what they are. They&apos;ll clear too if the re-sort
                above works out — we won&apos;t promise it until it does.
              </li>
            ) : null}
          </ul>
          <p className="text-ink-600">
            This does not confirm any document type for you — it only updates the system&apos;s own
            best guess. Anything you&apos;ve already confirmed is left exactly as it is. It runs in
            the background and you can leave this page.
          </p>
          <div className="flex items-center gap-2">
            <button
              type="button"
              className={`${BUTTON} ${
                armed ? "bg-denied text-white" : "bg-ink-900 text-ink-fill-foreground"
              }`}
              disabled={start.isPending}
              onClick={() => void onPress()}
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
                `Confirm — clean up ${n(counts.clearable)} ${documents(counts.clearable)}`
              ) : (
                "Clean up classification review"
              )}
            </button>
            {armed ? (
              <button
                type="button"
                className={`${BUTTON} border border-paper-border-strong text-ink-800`}
                onClick={() => setArmed(false)}
              >
                Cancel
              </button>
            ) : null}
          </div>
        </>
      )}
    </div>
  );
}
