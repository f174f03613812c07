import { useState } from "react";
import { reprocessErrorText, reprocessFailure } from "@/cases/workspace/utils/documents/badges";
import { useRetryDocument } from "@/pipeline";

type Outcome = { kind: "idle" } | { kind: "done" } | { kind: "failed"; message: string };

/** Runs text extraction and indexing of one document again from its stored file. */
export function ReprocessButton({ documentId }: { documentId: number }) {
  const retry = useRetryDocument();
  const [outcome, setOutcome] = useState<Outcome>({ kind: "idle" });

  if (outcome.kind === "done") {
    return <span className="text-[11px] text-granted">OCR retried ✓ — refresh to see result</span>;
  }
  const run = async () => {
    if (retry.isPending) return;
    try {
      const failure = reprocessFailure(await retry.mutateAsync(documentId));
      setOutcome(failure === null ? { kind: "done" } : { kind: "failed", message: failure });
    } catch (error) {
      setOutcome({ kind: "failed", message: reprocessErrorText(error) });
    }
  };
  return (
    <span className="inline-flex items-center gap-1.5">
      <button
        type="button"
        title="Re-run OCR + indexing from the stored file"
        aria-busy={retry.isPending}
        onClick={() => void run()}
        className="rounded-md border border-hairline-input bg-bg px-2 py-0.5 text-[11px] font-medium text-ink-800 hover:bg-bg-hover"
      >
        {retry.isPending ? "Reprocessing…" : "Reprocess"}
      </button>
      {outcome.kind === "failed" ? (
        <span title={outcome.message} className="text-[11px] text-denied">
          retry failed
        </span>
      ) : null}
    </span>
  );
}
