import type { QueryClient } from "@tanstack/react-query";
import { FilePlus2, Upload } from "lucide-react";
import { useId, useRef, useState, type DragEvent } from "react";
import { useCaseList } from "@/cases/portfolio";
import {
  useProcessStagedForCase,
  useUploadFilesToCase,
  type StagingProgress,
} from "../../api/addDocuments";
import type { UploadResponse } from "../../api/uploadTypes";
import { intakeCaseName } from "../../utils/caseLabels";
import { collectDroppedFiles } from "../../utils/collectDroppedFiles";
import { AddDocumentsResults } from "./AddDocumentsResults";

export interface AddDocumentsPanelProps {
  queryClient?: QueryClient;
  /** Switches the pipeline page's tab ("Go to Workbench"). */
  setActiveTab: (tab: "workbench") => void;
}

export const PICKER_ACCEPT = ".pdf,.tiff,.tif,.jpg,.jpeg,.png,.doc,.docx,.msg";
const NO_DOCUMENTS =
  "No document files were found. Drop files or a Finder folder containing documents.";

const STEPS: readonly [string, string][] = [
  ["Upload", "Document attached to the case file"],
  ["OCR", "Text extracted from scans & images"],
  ["Classification", "Document type identified"],
  ["Extraction", "Key facts pulled from the text"],
  ["Intelligence refresh", "Case intelligence updated"],
];

const messageOf = (error: unknown) =>
  error instanceof Error ? error.message : String(error ?? "Upload failed");

/** Adds documents to an existing case: one file processed at once, several staged then run. */
export function AddDocumentsPanel({ queryClient, setActiveTab }: AddDocumentsPanelProps) {
  const ids = useId();
  const cases = useCaseList();
  const upload = useUploadFilesToCase(queryClient);
  const processStaged = useProcessStagedForCase(queryClient);
  const picker = useRef<HTMLInputElement>(null);
  const [caseChoice, setCaseChoice] = useState("");
  const [dragging, setDragging] = useState(false);
  const [uploading, setUploading] = useState(false);
  const [progress, setProgress] = useState<StagingProgress | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [results, setResults] = useState<UploadResponse[] | null>(null);
  const [singleUpload, setSingleUpload] = useState(false);

  const rows = cases.data ?? [];
  const caseId = caseChoice === "" ? null : Number(caseChoice);
  const chosen = caseId === null ? null : (rows.find((c) => c.id === caseId) ?? null);
  const chosenName = chosen ? intakeCaseName(chosen) : "Unknown";

  const run = async (files: readonly File[]) => {
    if (caseId === null) {
      setError("Select a case first");
      return;
    }
    if (uploading) return;
    setError(null);
    setResults(null);
    setUploading(true);
    setSingleUpload(files.length === 1);
    try {
      const answers = await upload.mutateAsync({ files, caseId, onProgress: setProgress });
      setProgress(null);
      setResults(
        answers.map((answer, i) => ({ ...answer, filename: answer.filename || files[i]?.name })),
      );
      if (files.length > 1) {
        // The staged files stay in the queue when this run does not start; the Workbench has it.
        processStaged.mutate(caseId);
      }
    } catch (failure) {
      setProgress(null);
      setError(messageOf(failure));
    } finally {
      setUploading(false);
    }
  };

  const onDrop = async (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    setDragging(false);
    const files = await collectDroppedFiles(event.dataTransfer);
    if (files.length === 0) {
      setError(NO_DOCUMENTS);
      return;
    }
    await run(files);
  };

  const active = caseId !== null;

  return (
    <section
      aria-labelledby={`${ids}-title`}
      className="flex flex-col gap-4 rounded-xl border border-paper-border bg-paper p-5"
    >
      <div>
        <h2
          id={`${ids}-title`}
          className="flex items-center gap-2 font-display text-lg font-semibold text-ink-900"
        >
          <FilePlus2 aria-hidden="true" className="h-4 w-4 text-ink-600" />
          Update case intelligence from new documents
        </h2>
        <p className="text-sm text-ink-600">
          Add documents to an existing case file. Each upload is processed and used to refresh that
          case’s intelligence. This does not create a new case.
        </p>
      </div>
      <div>
        <h3 className="text-xs font-semibold tracking-wide text-ink-600 uppercase">
          What happens to each document
        </h3>
        <ol className="mt-2 grid grid-cols-1 gap-2 sm:grid-cols-5">
          {STEPS.map(([label, description], i) => (
            <li key={label} className="rounded-md border border-paper-border bg-bg-muted p-2">
              <p className="text-xs font-semibold text-ink-900">
                {i + 1}. {label}
              </p>
              <p className="text-xs text-ink-600">{description}</p>
            </li>
          ))}
        </ol>
      </div>
      <div className="flex flex-col gap-1">
        <label htmlFor={`${ids}-case`} className="text-sm font-medium text-ink-800">
          Case to update
        </label>
        <select
          id={`${ids}-case`}
          value={caseChoice}
          disabled={uploading}
          onChange={(event) => {
            setCaseChoice(event.target.value);
            setError(null);
          }}
          className="w-full rounded-md border border-hairline-input bg-bg px-3 py-1.5 text-sm text-ink-900"
        >
          <option value="">Select a case…</option>
          {rows.map((c) => (
            <option key={c.id} value={String(c.id)}>
              TAR-{c.id} · {intakeCaseName(c)}
            </option>
          ))}
        </select>
        <p className="text-xs text-ink-500">
          Documents you upload will be filed to this existing case.
        </p>
        {caseId !== null ? (
          <p className="text-xs text-ink-700">
            Updating TAR-{caseId} · {chosenName}
          </p>
        ) : null}
      </div>
      <button
        type="button"
        aria-disabled={!active}
        onClick={() => {
          if (active && !uploading) picker.current?.click();
        }}
        onDragOver={(event) => {
          event.preventDefault();
          if (active) setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={(event) => void onDrop(event)}
        className={`flex w-full flex-col items-center gap-1 rounded-lg border border-dashed px-4 py-6 text-sm ${
          !active
            ? "cursor-not-allowed border-paper-border bg-bg-muted text-ink-500"
            : dragging
              ? "border-accent bg-accent-soft text-accent"
              : "border-paper-border-strong bg-bg-muted text-ink-700 hover:bg-bg-hover"
        }`}
      >
        <Upload aria-hidden="true" className="h-5 w-5" />
        {active ? (
          <>
            <span className="font-medium">
              {uploading && singleUpload ? "Uploading…" : "Drop files here or click to browse"}
            </span>
            <span className="text-xs text-ink-500">
              PDF, TIFF, JPG, PNG, DOC, DOCX · up to 100MB per file · multiple files supported
            </span>
          </>
        ) : (
          <>
            <span className="font-medium">Select a case first</span>
            <span className="text-xs">Choose the case above before adding documents.</span>
          </>
        )}
      </button>
      <input
        ref={picker}
        type="file"
        multiple
        accept={PICKER_ACCEPT}
        className="hidden"
        data-testid="add-documents-picker"
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          event.target.value = "";
          if (files.length > 0) void run(files);
        }}
      />
      {progress ? (
        <div role="status" className="flex flex-col gap-1 text-sm text-ink-700">
          <p>
            Staging {progress.index} of {progress.total}…{" "}
            <span className="text-ink-500">{progress.name}</span>
          </p>
          <div
            role="progressbar"
            aria-label="Staging progress"
            aria-valuemin={0}
            aria-valuemax={progress.total}
            aria-valuenow={progress.index}
            className="h-1.5 overflow-hidden rounded bg-bg-muted"
          >
            <div
              className="h-full bg-accent"
              style={{ width: `${(progress.index / progress.total) * 100}%` }}
            />
          </div>
        </div>
      ) : null}
      {error ? (
        <p
          role="alert"
          className="rounded-md border border-denied-soft bg-denied-faint p-2 text-sm text-denied"
        >
          {error}
        </p>
      ) : null}
      {results && caseId !== null ? (
        <AddDocumentsResults results={results} caseId={caseId} setActiveTab={setActiveTab} />
      ) : null}
    </section>
  );
}
