import {
  CheckCircle2,
  CircleAlert,
  CircleDashed,
  FolderUp,
  Loader2,
  Upload,
  XCircle,
} from "lucide-react";
import { useEffect, useRef, useState, type DragEvent, type ReactNode } from "react";
import { documentTaxonomy } from "@/chat";
import { useReadOnly } from "@/core/frame/guards";
import { isDesktop, pickFolder, scanFolder } from "@/desktop";
import { collectDroppedFiles } from "../../utils/collectDroppedFiles";
import {
  batchHeading,
  canResend,
  ITEM_TAG,
  itemText,
  summaryTitle,
  summaryTone,
  type UploadItem,
} from "../../utils/uploadBatch";
import { UPLOAD_PICKER_ACCEPT } from "../../utils/uploadRules";
import { useUploadBatch } from "./useUploadBatch";

export interface DocumentUploadPanelProps {
  caseId: number;
  /** After a batch in which a file reached the service. */
  onUploaded?: () => void;
  /** Opens a document already on file (a duplicate's original). */
  onViewExisting?: (documentId: number) => void;
}

const typeLabel = (type: string) => documentTaxonomy.documentTypeLabel(type);

// Solid theme colours only: the desktop engine (Chromium 102) has no color-mix(), so a faded
// colour would fall back to the full one.
const TONE_CLASS = {
  success: "border-paper-border border-l-4 border-l-granted bg-bg-muted text-ink-900",
  warning: "border-paper-border border-l-4 border-l-partial bg-bg-muted text-ink-900",
  failure: "border-denied-soft bg-denied-faint text-ink-900",
} as const;

function StatusMark({ item }: { item: UploadItem }) {
  const cls = "h-4 w-4 shrink-0";
  switch (item.status) {
    case "success":
      return <CheckCircle2 aria-hidden="true" className={`${cls} text-granted`} />;
    case "error":
      return <XCircle aria-hidden="true" className={`${cls} text-denied`} />;
    case "skipped":
    case "unconfirmed":
      return <CircleAlert aria-hidden="true" className={`${cls} text-partial`} />;
    case "pending":
      return <CircleDashed aria-hidden="true" className={`${cls} text-ink-500`} />;
    default:
      return (
        <Loader2
          aria-hidden="true"
          className={`${cls} animate-spin text-accent motion-reduce:animate-none`}
        />
      );
  }
}

const button =
  "inline-flex items-center gap-1.5 rounded-md border border-paper-border-strong bg-paper px-2.5 py-1 text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50";

/** Adds documents to one case: pick, drop files or folders, or (desktop) ingest a folder. */
export function DocumentUploadPanel(props: DocumentUploadPanelProps) {
  const { readOnly } = useReadOnly();
  if (readOnly) return null;
  return <UploadPanel {...props} />;
}

function UploadPanel({ caseId, onUploaded, onViewExisting }: DocumentUploadPanelProps) {
  const batch = useUploadBatch(caseId, onUploaded);
  const picker = useRef<HTMLInputElement>(null);
  const [dragging, setDragging] = useState(false);
  const [folderBusy, setFolderBusy] = useState(false);
  const [folderMessage, setFolderMessage] = useState<string | null>(null);
  const desktop = isDesktop();

  // Leaving the page mid-batch would drop the files not yet sent: ask first.
  useEffect(() => {
    if (batch.phase !== "active") return;
    const warn = (event: BeforeUnloadEvent) => {
      event.preventDefault();
      event.returnValue = "";
    };
    window.addEventListener("beforeunload", warn);
    return () => window.removeEventListener("beforeunload", warn);
  }, [batch.phase]);

  const reset = () => {
    if (picker.current) picker.current.value = "";
    batch.reset();
  };

  const onDrop = async (event: DragEvent<HTMLElement>) => {
    event.preventDefault();
    setDragging(false);
    const files = await collectDroppedFiles(event.dataTransfer);
    void batch.startBatch(files);
  };

  const ingestFolder = async () => {
    if (folderBusy) return;
    setFolderMessage(null);
    try {
      const root = await pickFolder();
      if (!root) return;
      setFolderBusy(true);
      const scan = await scanFolder(root);
      if (scan.files.length === 0) {
        setFolderMessage(
          "No ingestable documents found in that folder (PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG).",
        );
        return;
      }
      if (scan.truncated) {
        setFolderMessage(
          `Folder holds more than ${scan.limit} documents — ingesting the first ${scan.limit}.`,
        );
      }
      setFolderBusy(false);
      void batch.startBatch(scan.files);
    } catch (error) {
      setFolderMessage(
        error instanceof Error && error.message ? error.message : "Could not read that folder.",
      );
    } finally {
      setFolderBusy(false);
    }
  };

  if (batch.phase === "active") {
    return (
      <section
        aria-label="Document upload"
        className="rounded-lg border border-paper-border bg-paper p-3"
      >
        <h3 className="text-sm font-semibold text-ink-900">{batchHeading(batch.items)}</h3>
        <ul className="mt-2 flex flex-col gap-1.5">
          {batch.items.map((item) => (
            <li key={item.key} className="text-xs text-ink-700">
              <div className="flex items-center gap-2">
                <StatusMark item={item} />
                <span className="min-w-0 truncate font-medium text-ink-900" title={item.name}>
                  {item.name}
                </span>
                <span className="min-w-0 truncate">{itemText(item, typeLabel)}</span>
              </div>
              {item.status === "uploading" ? (
                <div
                  role="progressbar"
                  aria-label={`Uploading ${item.name}`}
                  aria-valuenow={item.progress}
                  aria-valuemin={0}
                  aria-valuemax={100}
                  className="mt-1 h-1 overflow-hidden rounded bg-bg-muted"
                >
                  <div className="h-full bg-accent" style={{ width: `${item.progress}%` }} />
                </div>
              ) : null}
              {item.status === "processing" ? (
                <p className="mt-0.5 pl-6 text-ink-500">
                  Running OCR and classification — large files can take several minutes
                </p>
              ) : null}
            </li>
          ))}
        </ul>
      </section>
    );
  }

  if (batch.phase === "done" && batch.items.length === 0) {
    return (
      <section
        aria-label="Document upload"
        className={`rounded-lg border p-3 text-sm ${TONE_CLASS.failure}`}
      >
        <h3 className="font-semibold">Upload failed</h3>
        {batch.batchMessage ? <p className="mt-1">{batch.batchMessage}</p> : null}
        <button type="button" className={`${button} mt-2`} onClick={reset}>
          Try again
        </button>
      </section>
    );
  }

  if (batch.phase === "done") {
    return (
      <UploadSummary
        items={batch.items}
        dismissPending={batch.dismissPending}
        onResend={(key) => void batch.resendUpdated(key)}
        onViewExisting={
          onViewExisting
            ? (id) => {
                batch.cancelDismiss();
                onViewExisting(id);
              }
            : undefined
        }
        onReset={reset}
      />
    );
  }

  return (
    <section aria-label="Document upload" className="flex flex-col gap-2">
      <button
        type="button"
        onClick={() => picker.current?.click()}
        onDragOver={(event) => {
          event.preventDefault();
          setDragging(true);
        }}
        onDragLeave={() => setDragging(false)}
        onDrop={(event) => void onDrop(event)}
        className={`flex w-full flex-col items-center gap-1 rounded-lg border border-dashed px-4 py-4 text-sm ${
          dragging
            ? "border-accent bg-accent-soft text-accent"
            : "border-paper-border-strong bg-bg-muted text-ink-700 hover:bg-bg-hover"
        }`}
      >
        <span className="sr-only">Add source: </span>
        <Upload aria-hidden="true" className="h-5 w-5" />
        <span className="font-medium">
          {dragging ? "Drop files to upload" : "Drop files here or click to browse"}
        </span>
        <span className="text-xs text-ink-500">
          PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG · Max 100 MB each
        </span>
      </button>
      <input
        ref={picker}
        type="file"
        multiple
        accept={UPLOAD_PICKER_ACCEPT}
        className="hidden"
        data-testid="upload-picker"
        onChange={(event) => {
          const files = Array.from(event.target.files ?? []);
          if (files.length > 0) void batch.startBatch(files);
        }}
      />
      {desktop ? (
        <div className="flex flex-wrap items-center gap-2">
          <button
            type="button"
            className={button}
            disabled={folderBusy}
            onClick={() => void ingestFolder()}
          >
            <FolderUp aria-hidden="true" className="h-3.5 w-3.5" />
            {folderBusy ? "Reading folder…" : "Ingest an entire folder from this computer"}
          </button>
          {folderMessage ? (
            <span role="status" className="text-xs text-ink-600">
              {folderMessage}
            </span>
          ) : null}
        </div>
      ) : null}
    </section>
  );
}

interface UploadSummaryProps {
  items: readonly UploadItem[];
  dismissPending: boolean;
  onResend: (key: string) => void;
  onViewExisting?: (documentId: number) => void;
  onReset: () => void;
}

function ResendButton({ item, onResend }: { item: UploadItem; onResend: (key: string) => void }) {
  return (
    <button type="button" className={button} onClick={() => onResend(item.key)}>
      {item.overwriteError ? "Retry Updated Version" : "Upload as Updated Version"}
    </button>
  );
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="flex gap-2">
      <dt className="w-24 shrink-0 text-ink-500">{label}</dt>
      <dd className="min-w-0 break-words">{children}</dd>
    </div>
  );
}

function UploadSummary({
  items,
  dismissPending,
  onResend,
  onViewExisting,
  onReset,
}: UploadSummaryProps) {
  const tone = summaryTone(items);
  const single = items.length === 1 ? items[0] : null;
  const anyFailed = items.some((i) => i.status === "error");
  const result = single?.result ?? null;
  const documentId = result?.document_id ?? null;
  const existing = result?.existing_document_id ?? null;
  return (
    <section
      aria-label="Document upload"
      role="status"
      className={`rounded-lg border p-3 text-sm ${TONE_CLASS[tone]}`}
    >
      <h3 className="font-semibold">{summaryTitle(items)}</h3>
      {single ? (
        <dl className="mt-2 flex flex-col gap-1 text-xs">
          {documentId != null ? <Row label="Document">#{documentId}</Row> : null}
          {result?.ai_doc_class ? (
            <Row label="Classified as">{typeLabel(result.ai_doc_class)}</Row>
          ) : null}
          {typeof result?.text_extracted === "boolean" ? (
            <Row label="OCR">
              {result.text_extracted ? "Text extracted" : "No text — may need re-extraction"}
            </Row>
          ) : null}
          <Row label="File">{single.name}</Row>
          {single.status !== "success" && single.detail ? <p>{single.detail}</p> : null}
          {existing != null ? (
            <Row label="Matches">
              #{existing}
              {result?.existing_filename ? ` — ${result.existing_filename}` : ""}
            </Row>
          ) : null}
        </dl>
      ) : (
        <ul className="mt-2 flex flex-col gap-1 text-xs">
          {items.map((item) => (
            <li key={item.key}>
              <span className="mr-1.5 inline-block w-9 font-semibold">{ITEM_TAG[item.status]}</span>
              {item.name} — {itemText(item, typeLabel)}
              {canResend(item) ? (
                <div className="mt-1 pl-10">
                  <ResendButton item={item} onResend={onResend} />
                </div>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      <div className="mt-3 flex flex-wrap items-center gap-2">
        {single && canResend(single) ? <ResendButton item={single} onResend={onResend} /> : null}
        {single && single.status === "skipped" && existing != null && onViewExisting ? (
          <button type="button" className={button} onClick={() => onViewExisting(existing)}>
            View existing
          </button>
        ) : null}
        <button type="button" className={button} onClick={onReset}>
          {anyFailed ? "Try again" : "Upload another"}
        </button>
        {dismissPending ? <span className="text-xs opacity-80">Auto-dismissing…</span> : null}
      </div>
    </section>
  );
}
