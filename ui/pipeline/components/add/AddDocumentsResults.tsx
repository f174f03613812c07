import { Link } from "react-router";
import type { UploadResponse } from "../../api/uploadTypes";
import { resultsHeading, resultText, resultTone } from "../../utils/addDocuments";
import { DocumentTraceCard } from "./DocumentTraceCard";
import { TONE_TEXT } from "./tones";

const BUTTON =
  "inline-flex items-center gap-1.5 rounded-md border border-paper-border-strong px-3 py-1.5 text-sm font-medium text-ink-800 hover:bg-bg-hover";

/** A finished batch: what became of each file, where to follow it, and a trace card per document. */
export function AddDocumentsResults({
  results,
  caseId,
  setActiveTab,
}: {
  results: readonly UploadResponse[];
  caseId: number;
  setActiveTab: (tab: "workbench") => void;
}) {
  const staged = results.some((r) => r.status === "staged");
  return (
    <div className="flex flex-col gap-3" data-testid="add-documents-results">
      <div className="rounded-lg border border-paper-border bg-bg-muted p-3 text-sm">
        <h3 className="font-semibold text-ink-900">{resultsHeading(results)}</h3>
        <ul className="mt-1 flex flex-col gap-0.5">
          {results.map((answer, i) => (
            <li
              key={`${answer.document_id ?? "none"}-${i}`}
              className={TONE_TEXT[resultTone(answer)]}
            >
              {answer.filename ?? "Document"} — {resultText(answer)}
            </li>
          ))}
        </ul>
        {staged ? (
          <div className="mt-2 flex flex-col gap-2">
            <p className="text-ink-700">
              Documents are staged and processing automatically. Track progress in the Workbench.
            </p>
            <div className="flex gap-2">
              <button type="button" className={BUTTON} onClick={() => setActiveTab("workbench")}>
                Go to Workbench
              </button>
              <Link to={`/cases/${caseId}`} className={BUTTON}>
                Open case
              </Link>
            </div>
          </div>
        ) : (
          <div className="mt-2 flex flex-col gap-2">
            <p className="text-ink-700">
              Processing runs in the background. Live progress for each document appears below; case
              intelligence updates once extraction completes.
            </p>
            <Link to={`/cases/${caseId}`} className={`${BUTTON} self-start`}>
              Open in case
            </Link>
          </div>
        )}
      </div>
      {results.map((answer, i) =>
        typeof answer.document_id === "number" ? (
          <DocumentTraceCard key={`${answer.document_id}-${i}`} documentId={answer.document_id} />
        ) : null,
      )}
    </div>
  );
}
