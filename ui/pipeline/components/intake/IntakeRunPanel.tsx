import { FolderInput, Loader2, Play } from "lucide-react";
import { useId, useRef, useState } from "react";
import { useCaseList } from "@/cases/portfolio";
import {
  useIntakeRunStatus,
  useIntakeSources,
  usePreviewIntakeFolder,
  useStartIntakeRun,
  DEFAULT_INTAKE_SOURCES,
  type IntakeManifest,
  type IntakeRunAnswer,
} from "../../api/intake";
import { intakeCaseName } from "../../utils/caseLabels";
import { humanizeActionError } from "../../utils/humanizeActionError";
import { parseDriveFolderRef } from "../../utils/intakeText";
import { lockedCase, selectedCaseId, targetComplete, type TargetMode } from "../../utils/intakeRun";
import { ActionFeedback, type ActionOutcome } from "../ActionFeedback";
import { IntakeManifestView } from "./IntakeManifestView";
import { IntakeRunLine } from "./IntakeRunLine";

export interface IntakeRunPanelProps {
  /** The case the panel is locked to; only a safe positive integer locks it. */
  lockedCaseId?: unknown;
  /** Full width inside another view instead of a centred page. */
  embedded?: boolean;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const errorBox = (error: unknown): ActionOutcome => {
  const { summary, detail } = humanizeActionError(messageOf(error));
  return { kind: "err", text: summary, detail };
};

const LABEL = "text-sm font-medium text-ink-800";
const INPUT =
  "w-full rounded-md border border-hairline-input bg-bg px-3 py-1.5 text-sm text-ink-900 placeholder:text-ink-500";
const PRIMARY =
  "inline-flex items-center gap-1.5 rounded-md bg-ink-900 px-3 py-1.5 text-sm font-medium text-ink-fill-foreground hover:opacity-90 disabled:opacity-60";

function Spinner() {
  return <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin motion-reduce:animate-none" />;
}

/**
 * Ingests a whole cloud folder: preview its manifest with no spend, then start the durable intake
 * run and follow its status until it ends. Locked to one case inside that case's Documents tab.
 */
export function IntakeRunPanel({ lockedCaseId = null, embedded = false }: IntakeRunPanelProps) {
  const locked = lockedCase(lockedCaseId);
  const ids = useId();
  const sources = useIntakeSources().data ?? DEFAULT_INTAKE_SOURCES;
  const cases = useCaseList({ enabled: locked === null });
  const [source, setSource] = useState("google_drive");
  const [folderText, setFolderText] = useState("");
  const [modeChoice, setMode] = useState<TargetMode>("new");
  const [claimant, setClaimant] = useState("");
  const [caseChoice, setCaseChoice] = useState("");
  const [manifest, setManifest] = useState<IntakeManifest | null>(null);
  const [previewError, setPreviewError] = useState<ActionOutcome>(null);
  const [run, setRun] = useState<{ answer: IntakeRunAnswer; seq: number } | null>(null);
  const [runError, setRunError] = useState<ActionOutcome>(null);
  const seq = useRef(0);
  const preview = usePreviewIntakeFolder();
  const start = useStartIntakeRun();
  // The buttons are disabled while their request runs; the refs also hold off a second press
  // that lands before the disabled state is drawn.
  const previewing = useRef(false);
  const starting = useRef(false);

  const mode: TargetMode = locked !== null ? "resume" : modeChoice;
  const caseText = locked !== null ? String(locked) : caseChoice;
  const chosenSource = sources.find((s) => s.source === source) ?? null;
  // Drive links carry their folder ID; other sources name their folders as typed.
  const folderId = source === "google_drive" ? parseDriveFolderRef(folderText) : folderText.trim();
  const trimmed = folderText.trim();
  const complete = targetComplete(mode, claimant, caseText);
  const workflowId = run?.answer.workflow_id || null;
  const status = useIntakeRunStatus(workflowId, run?.seq ?? 0);

  const onPreview = async () => {
    if (previewing.current || !folderId) return;
    previewing.current = true;
    setPreviewError(null);
    setManifest(null);
    setRun(null);
    setRunError(null);
    try {
      const chosen = mode === "resume" ? selectedCaseId(caseText) : null;
      setManifest(await preview.mutateAsync({ source, folderRef: folderId, caseId: chosen }));
    } catch (error) {
      setPreviewError(errorBox(error));
    } finally {
      previewing.current = false;
    }
  };

  const onStart = async () => {
    if (starting.current || !manifest || !complete || !folderId) return;
    starting.current = true;
    setRunError(null);
    try {
      const answer = await start.mutateAsync({
        source,
        folderRef: folderId,
        claimantName: mode === "new" ? claimant.trim() : null,
        caseId: mode === "resume" ? selectedCaseId(caseText) : null,
      });
      seq.current += 1;
      setRun({ answer, seq: seq.current });
    } catch (error) {
      setRunError(errorBox(error));
    } finally {
      starting.current = false;
    }
  };

  const toggle = (value: TargetMode, label: string) => (
    <button
      type="button"
      aria-pressed={mode === value}
      onClick={() => setMode(value)}
      className={`rounded-md border px-3 py-1 text-sm font-medium ${
        mode === value
          ? "border-ink-900 bg-ink-900 text-ink-fill-foreground"
          : "border-paper-border-strong text-ink-800 hover:bg-bg-hover"
      }`}
    >
      {label}
    </button>
  );

  return (
    <section
      aria-labelledby={`${ids}-title`}
      className={`flex flex-col gap-4 rounded-xl border border-paper-border bg-paper p-5 ${
        embedded ? "w-full" : "mx-auto w-full max-w-3xl"
      }`}
    >
      <div>
        <h2
          id={`${ids}-title`}
          className="flex items-center gap-2 font-display text-lg font-semibold text-ink-900"
        >
          <FolderInput aria-hidden="true" className="h-4 w-4 text-ink-600" />
          {locked !== null ? "Add a folder to this case" : "Run a case from a folder"}
        </h2>
        {locked !== null ? (
          <p className="text-sm text-ink-600">
            Preview exactly what is in the folder with <em>no spend</em>, then add it to this case
            through the existing ingestion pipeline.
          </p>
        ) : (
          <p className="text-sm text-ink-600">
            Point at a folder, preview exactly what’s in it with <em>no spend</em>, then run the
            full ingestion pipeline end-to-end. No manual steps once you approve.
          </p>
        )}
      </div>

      <div className="grid gap-3 sm:grid-cols-[12rem_1fr]">
        <div className="flex flex-col gap-1">
          <label htmlFor={`${ids}-source`} className={LABEL}>
            Source
          </label>
          <select
            id={`${ids}-source`}
            className={INPUT}
            value={source}
            onChange={(e) => setSource(e.target.value)}
          >
            {sources.map((s) => (
              <option key={s.source} value={s.source} disabled={s.enabled === false}>
                {s.label}
              </option>
            ))}
          </select>
          {chosenSource?.enabled === false && chosenSource.reason ? (
            <p className="text-xs text-partial">{chosenSource.reason}</p>
          ) : null}
        </div>
        <div className="flex flex-col gap-1">
          <label htmlFor={`${ids}-folder`} className={LABEL}>
            Folder link or ID
          </label>
          <input
            id={`${ids}-folder`}
            className={INPUT}
            value={folderText}
            placeholder={
              source === "google_drive" || !chosenSource?.folders?.length
                ? "Paste a Google Drive folder link or its ID"
                : `Folder name, e.g. ${chosenSource.folders[0]}`
            }
            list={chosenSource?.folders?.length ? `${ids}-folders` : undefined}
            onChange={(e) => setFolderText(e.target.value)}
          />
          {chosenSource?.folders?.length ? (
            <datalist id={`${ids}-folders`}>
              {chosenSource.folders.map((f) => (
                <option key={f} value={f} />
              ))}
            </datalist>
          ) : null}
          {folderId !== trimmed ? (
            <p className="text-xs text-ink-600">
              Folder ID: <code className="font-mono">{folderId}</code>
            </p>
          ) : null}
        </div>
      </div>

      <div className="flex flex-col gap-1">
        <span id={`${ids}-target`} className={LABEL}>
          Target case
        </span>
        {locked !== null ? (
          <p
            aria-labelledby={`${ids}-target`}
            className="rounded-md border border-paper-border bg-bg-muted px-3 py-1.5 text-sm text-ink-800"
          >
            TAR-{locked} · Current case
          </p>
        ) : (
          <div className="flex flex-col gap-2">
            <div role="group" aria-labelledby={`${ids}-target`} className="flex gap-2">
              {toggle("new", "New case")}
              {toggle("resume", "Existing case")}
            </div>
            {mode === "new" ? (
              <div className="flex flex-col gap-1">
                <input
                  aria-label="Claimant name"
                  className={INPUT}
                  value={claimant}
                  placeholder="Claimant name, e.g. Maria Delgado"
                  onChange={(e) => setClaimant(e.target.value)}
                />
                <p className="text-xs text-ink-600">
                  Filename order (First Last), the way the claimant appears in the documents.
                </p>
              </div>
            ) : (
              <select
                aria-label="Existing case"
                className={INPUT}
                value={caseChoice}
                onChange={(e) => setCaseChoice(e.target.value)}
              >
                <option value="">Select a case to resume…</option>
                {(cases.data ?? []).map((c) => (
                  <option key={c.id} value={String(c.id)}>
                    TAR-{c.id} · {intakeCaseName(c)}
                  </option>
                ))}
              </select>
            )}
          </div>
        )}
      </div>

      <div className="flex flex-col gap-2">
        <div className="flex flex-wrap items-center gap-3">
          <button
            type="button"
            className={PRIMARY}
            disabled={!folderId || preview.isPending}
            onClick={() => void onPreview()}
          >
            {preview.isPending ? (
              <>
                <Spinner />
                Previewing…
              </>
            ) : (
              "Preview folder"
            )}
          </button>
          <p className="text-xs text-ink-600">Reads file metadata only — no download, no spend.</p>
        </div>
        <ActionFeedback feedback={previewError} />
      </div>

      {manifest ? (
        <div className="flex flex-col gap-4">
          <IntakeManifestView manifest={manifest} />
          <div className="flex flex-wrap items-center gap-3">
            <button
              type="button"
              className={PRIMARY}
              disabled={!complete || !folderId || start.isPending}
              onClick={() => void onStart()}
            >
              {start.isPending ? (
                <>
                  <Spinner />
                  Starting…
                </>
              ) : (
                <>
                  <Play aria-hidden="true" className="h-4 w-4" />
                  Run pipeline
                </>
              )}
            </button>
            {!complete ? (
              <p className="text-xs text-ink-600">
                {mode === "new" ? "Enter a claimant name to run." : "Select a case to run."}
              </p>
            ) : null}
          </div>
          <ActionFeedback feedback={runError} />
          {run ? <IntakeRunLine answer={run.answer} polled={status.data ?? null} /> : null}
        </div>
      ) : null}
    </section>
  );
}
