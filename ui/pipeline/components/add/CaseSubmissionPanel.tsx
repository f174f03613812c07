import { FolderUp } from "lucide-react";
import { useId, useRef, useState } from "react";
import { toast } from "sonner";
import { submissionSizeText } from "@/core/format/sizeText";
import { useMe } from "@/core/session/me";
import {
  useCreateSubmission,
  useOwnSubmissions,
  useSubmitSubmission,
  useUploadSubmissionFile,
  type Submission,
} from "../../api/submissions";
import { estimateLine, flaggedEntries, flagText, submittedText } from "../../utils/submissions";
import { PreviousSubmissions } from "./PreviousSubmissions";

type Step = "pick" | "preview" | "uploading" | "done";

interface UploadState {
  done: number;
  total: number;
  failed: { name: string; message: string }[];
  current: { name: string; percent: number } | null;
}

const PRIMARY =
  "inline-flex items-center gap-1.5 rounded-md bg-ink-900 px-3 py-1.5 text-sm font-medium text-ink-fill-foreground hover:opacity-90 disabled:opacity-60";
const BUTTON =
  "inline-flex items-center gap-1.5 rounded-md border border-paper-border-strong px-3 py-1.5 text-sm font-medium text-ink-800 hover:bg-bg-hover disabled:opacity-60";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The submission section, for users who belong to a client organisation only. */
export function CaseSubmissionPanel() {
  const { me } = useMe();
  if (me?.org_id === null || me?.org_id === undefined) return null;
  return <SubmissionFlow />;
}

/** Pick a case folder, see the file check and estimate, upload, and submit it for review. */
function SubmissionFlow() {
  const ids = useId();
  const previous = useOwnSubmissions();
  const create = useCreateSubmission();
  const uploadFile = useUploadSubmissionFile();
  const submit = useSubmitSubmission();
  const folder = useRef<HTMLInputElement>(null);
  const [step, setStep] = useState<Step>("pick");
  const [caption, setCaption] = useState("");
  const [files, setFiles] = useState<File[]>([]);
  const [draft, setDraft] = useState<Submission | null>(null);
  const [upload, setUpload] = useState<UploadState | null>(null);
  const [failedCount, setFailedCount] = useState(0);
  const busy = useRef(false);

  // A failed read counts as no previous submissions.
  const list = previous.data ?? [];

  const reset = () => {
    setStep("pick");
    setCaption("");
    setFiles([]);
    setDraft(null);
    setUpload(null);
    setFailedCount(0);
  };

  const onChoose = async (chosen: File[]) => {
    if (folder.current) folder.current.value = "";
    if (chosen.length === 0 || busy.current) return;
    busy.current = true;
    try {
      const typed = caption.trim();
      const answer = await create.mutateAsync({ caption: typed || null, files: chosen });
      setFiles(chosen);
      setDraft(answer);
      setStep("preview");
    } catch (error) {
      setFiles([]);
      toast.error(`Could not prepare the submission: ${messageOf(error)}`);
    } finally {
      busy.current = false;
    }
  };

  const onUpload = async () => {
    if (!draft || busy.current) return;
    busy.current = true;
    setStep("uploading");
    const failed: UploadState["failed"] = [];
    let done = 0;
    const show = (current: UploadState["current"]) =>
      setUpload({ done, total: files.length, failed: [...failed], current });
    try {
      for (const file of files) {
        show({ name: file.name, percent: 0 });
        try {
          await uploadFile.mutateAsync({
            submissionId: draft.id,
            file,
            onProgress: (percent) => show({ name: file.name, percent }),
          });
          done += 1;
        } catch (error) {
          failed.push({ name: file.name, message: messageOf(error) });
        }
        show(null);
      }
      if (done === 0) {
        toast.error("No files uploaded — the submission was not sent");
        setStep("preview");
        return;
      }
      try {
        await submit.mutateAsync(draft.id);
        setFailedCount(failed.length);
        setStep("done");
        toast.success("Case submitted for review");
      } catch (error) {
        toast.error(`Could not submit: ${messageOf(error)}`);
        setStep("preview");
      }
    } finally {
      busy.current = false;
    }
  };

  const flagged = draft ? flaggedEntries(draft) : [];
  const estimate = draft ? estimateLine(draft) : null;

  return (
    <section
      aria-labelledby={`${ids}-title`}
      className="flex flex-col gap-4 rounded-xl border border-paper-border bg-paper p-5"
    >
      <div>
        <h2
          id={`${ids}-title`}
          className="flex items-baseline gap-2 font-display text-lg font-semibold text-ink-900"
        >
          Submit a case
          {list.length > 0 ? (
            <span className="text-sm font-normal text-ink-500">{list.length} previous</span>
          ) : null}
        </h2>
        <p className="text-sm text-ink-600">
          Upload a whole case folder. You'll see the file check and a processing estimate before
          anything uploads; our team reviews every submission before processing begins.
        </p>
      </div>

      {step === "pick" ? (
        <div className="flex flex-wrap items-center gap-2">
          <input
            type="text"
            aria-label="Case name"
            placeholder="Case name (optional)…"
            value={caption}
            onChange={(event) => setCaption(event.target.value)}
            className="min-w-0 flex-1 rounded-md border border-hairline-input bg-bg px-3 py-1.5 text-sm text-ink-900 placeholder:text-ink-500"
          />
          <button
            type="button"
            className={PRIMARY}
            disabled={create.isPending}
            onClick={() => folder.current?.click()}
          >
            <FolderUp aria-hidden="true" className="h-4 w-4" />
            Choose case folder…
          </button>
          <input
            ref={(node) => {
              folder.current = node;
              // Directory mode has no React attribute of its own.
              node?.setAttribute("webkitdirectory", "");
              node?.setAttribute("directory", "");
            }}
            type="file"
            multiple
            aria-label="Case folder"
            className="hidden"
            onChange={(event) => void onChoose(Array.from(event.target.files ?? []))}
          />
        </div>
      ) : null}

      {(step === "preview" || step === "uploading") && draft ? (
        <div className="flex flex-col gap-2 text-sm">
          <p className="text-ink-900">
            {draft.file_count ?? files.length} files · {submissionSizeText(draft.total_bytes)}
            {flagged.length > 0 ? (
              <span className="text-partial"> · {flagged.length} flagged</span>
            ) : null}
          </p>
          {estimate ? <p className="text-ink-700">{estimate}</p> : null}
          {flagged.length > 0 ? (
            <ul
              aria-label="Flagged files"
              className="max-h-40 overflow-y-auto rounded-md border border-paper-border bg-bg-muted p-2 text-xs"
            >
              {flagged.map((entry, i) => (
                <li key={`${entry.name}-${i}`}>
                  <span className="font-medium text-ink-900">{entry.name}</span>{" "}
                  <span className="text-partial">
                    {(entry.flags ?? []).map(flagText).join(", ")}
                  </span>
                </li>
              ))}
            </ul>
          ) : null}
          {step === "preview" ? (
            <div className="flex gap-2">
              <button type="button" className={PRIMARY} onClick={() => void onUpload()}>
                Upload {draft.file_count ?? files.length} files
              </button>
              <button type="button" className={BUTTON} onClick={reset}>
                Cancel
              </button>
            </div>
          ) : upload ? (
            <div role="status" className="flex flex-col gap-1">
              <p className="text-ink-800">
                Uploading {upload.done} of {upload.total}…
                {upload.failed.length > 0 ? (
                  <span className="text-denied"> {upload.failed.length} failed</span>
                ) : null}
              </p>
              {upload.current ? (
                <div className="flex items-center gap-2 text-xs text-ink-600">
                  <span className="min-w-0 truncate">{upload.current.name}</span>
                  <div
                    role="progressbar"
                    aria-label={`Upload of ${upload.current.name}`}
                    aria-valuemin={0}
                    aria-valuemax={100}
                    aria-valuenow={upload.current.percent}
                    className="h-1.5 w-40 overflow-hidden rounded bg-bg-muted"
                  >
                    <div
                      className="h-full bg-accent"
                      style={{ width: `${upload.current.percent}%` }}
                    />
                  </div>
                  <span>{upload.current.percent}%</span>
                </div>
              ) : null}
            </div>
          ) : null}
        </div>
      ) : null}

      {step === "done" ? (
        <div className="flex flex-col items-start gap-2 text-sm">
          <p className="text-granted">{submittedText(failedCount)}</p>
          <button type="button" className={BUTTON} onClick={reset}>
            Submit another case
          </button>
        </div>
      ) : null}

      <PreviousSubmissions submissions={list} />
    </section>
  );
}
