import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { queryKeys } from "@/core/queryKeys";
import { nowMs, recordPerf } from "@/core/telemetry/perf";
import { waitUntilQueryable } from "../../api/documentTrace";
import { uploadDocumentTracked, UploadError } from "../../api/uploadDocumentTracked";
import type { UploadResponse } from "../../api/uploadTypes";
import {
  canResend,
  elapsedLabel,
  shouldAutoDismiss,
  type BatchFile,
  type UploadItem,
} from "../../utils/uploadBatch";
import { validateUploadFile } from "../../utils/uploadRules";

export type PanelPhase = "idle" | "active" | "done";

export const AUTO_DISMISS_MS = 6_000;
export const NO_FILES_MESSAGE =
  "No document files were found. Drop files or a Finder folder containing documents.";

/** The file of a batch entry, read now when it came from a folder scan. */
async function fileOf(entry: BatchFile): Promise<File> {
  return entry instanceof File ? entry : entry.read();
}

function errorMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** Texts that differ between a first upload and an updated-version re-upload. */
interface SendTexts {
  skipped: string;
  failed: string;
  unconfirmed: string;
  unconfirmedSuffix: string;
}
const FIRST: SendTexts = {
  skipped: "Duplicate — already exists",
  failed: "Document processing failed",
  unconfirmed:
    "Uploaded — the server is still processing this document. It will appear in the list shortly; no need to re-upload.",
  unconfirmedSuffix:
    " It may still finish processing — check the documents list in a minute before re-uploading.",
};
const UPDATED: SendTexts = {
  skipped: "Updated-version upload was refused",
  failed: "Updated version failed during processing",
  unconfirmed:
    "Updated version uploaded — the server is still processing it. The prior version remains operative until processing succeeds.",
  unconfirmedSuffix: " The prior version remains operative unless the server confirms this update.",
};

/**
 * The upload panel's batch: its phase, its items and the one-at-a-time upload of each file,
 * watched until the service has it queryable. `onUploaded` runs once per batch in which a file
 * reached the service, after the case record and the case lists are marked for a re-read.
 */
export function useUploadBatch(caseId: number, onUploaded?: () => void) {
  const client = useQueryClient();
  const [phase, setPhase] = useState<PanelPhase>("idle");
  const [items, setItems] = useState<UploadItem[]>([]);
  const [batchMessage, setBatchMessage] = useState<string | null>(null);
  const [dismissPending, setDismissPending] = useState(false);
  const itemsRef = useRef<UploadItem[]>([]);
  const dismissTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  const uploaded = useRef(onUploaded);
  useEffect(() => {
    uploaded.current = onUploaded;
  }, [onUploaded]);

  const commit = useCallback((next: UploadItem[]) => {
    itemsRef.current = next;
    if (mounted.current) setItems(next);
  }, []);
  const patch = useCallback(
    (key: string, changes: Partial<UploadItem> | ((item: UploadItem) => Partial<UploadItem>)) => {
      commit(
        itemsRef.current.map((item) =>
          item.key === key
            ? { ...item, ...(typeof changes === "function" ? changes(item) : changes) }
            : item,
        ),
      );
    },
    [commit],
  );
  const itemOf = (key: string) => itemsRef.current.find((i) => i.key === key)!;

  const cancelDismiss = useCallback(() => {
    if (dismissTimer.current) clearTimeout(dismissTimer.current);
    dismissTimer.current = null;
    if (mounted.current) setDismissPending(false);
  }, []);

  const reset = useCallback(() => {
    cancelDismiss();
    commit([]);
    setBatchMessage(null);
    setPhase("idle");
  }, [cancelDismiss, commit]);

  const finish = useCallback(
    (reachedServer: boolean) => {
      if (!mounted.current) return;
      setPhase("done");
      if (reachedServer) {
        void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
        void client.invalidateQueries({ queryKey: queryKeys.cases() });
        uploaded.current?.();
      }
      if (shouldAutoDismiss(itemsRef.current)) {
        setDismissPending(true);
        dismissTimer.current = setTimeout(() => {
          dismissTimer.current = null;
          reset();
        }, AUTO_DISMISS_MS);
      }
    },
    [reset, client, caseId],
  );

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
      if (dismissTimer.current) clearTimeout(dismissTimer.current);
    };
  }, []);

  // Elapsed processing time, once a second while a batch is active.
  useEffect(() => {
    if (phase !== "active") return;
    const timer = setInterval(() => {
      const now = Date.now();
      if (!itemsRef.current.some((i) => i.status === "processing" && i.processingStartedAt)) return;
      commit(
        itemsRef.current.map((i) =>
          i.status === "processing" && i.processingStartedAt
            ? { ...i, elapsedLabel: elapsedLabel((now - i.processingStartedAt) / 1000) }
            : i,
        ),
      );
    }, 1000);
    return () => clearInterval(timer);
  }, [phase, commit]);

  /** Sends one item; gives whether it reached the service. */
  const send = useCallback(
    async (key: string, updated: boolean): Promise<boolean> => {
      const texts = updated ? UPDATED : FIRST;
      const start = nowMs();
      const extra = updated ? { updated_version: true } : {};
      const entry = itemOf(key).rawFile;
      patch(key, { status: "uploading", progress: 0, detail: null, overwriteError: false });
      let file: File;
      try {
        file = await fileOf(entry!);
      } catch (error) {
        patch(key, { status: "error", detail: errorMessage(error, "Could not read the file") });
        return false;
      }
      if (!updated) {
        const invalid = validateUploadFile(file);
        if (invalid) {
          patch(key, { status: "skipped", detail: invalid, rawFile: null });
          return false;
        }
      }
      const previous = itemOf(key).result;
      try {
        const response = await uploadDocumentTracked(file, caseId, {
          mode: "process",
          allowOverwrite: updated,
          onProgress: (percent) => {
            if (itemOf(key).status !== "uploading") return;
            if (percent < 100) patch(key, { progress: percent });
            else
              patch(key, { status: "processing", progress: 100, processingStartedAt: Date.now() });
          },
        });
        return await settle(key, file, response, texts, start, extra);
      } catch (error) {
        const message = errorMessage(error, "Upload failed");
        if (error instanceof UploadError && error.uploadComplete) {
          patch(key, { status: "unconfirmed", detail: message + texts.unconfirmedSuffix });
          return true;
        }
        if (updated && !(error instanceof ProcessingFailure)) {
          patch(key, {
            status: "skipped",
            detail: `Updated-version upload failed: ${message}`,
            overwriteError: true,
            result: previous,
          });
          return false;
        }
        patch(key, { status: "error", detail: message, rawFile: null });
        return error instanceof ProcessingFailure;
      }
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [caseId, patch],
  );

  /** Applies the service's answer to an item; gives whether the file reached the service. */
  const settle = async (
    key: string,
    file: File,
    response: UploadResponse,
    texts: SendTexts,
    start: number,
    extra: Record<string, unknown>,
  ): Promise<boolean> => {
    if (response.status === "skipped") {
      patch(key, {
        status: "skipped",
        detail: response.detail || texts.skipped,
        result: response,
        rawFile: response.overwrite_allowed === true ? file : null,
      });
      return false;
    }
    if (response.status === "failed") {
      patch(key, {
        status: "error",
        detail: response.error_message || texts.failed,
        rawFile: null,
        result: response,
      });
      return response.document_id != null;
    }
    if (response.status === "processing" && response.document_id != null) {
      patch(key, (item) => ({
        status: "processing",
        result: response,
        processingStartedAt: item.processingStartedAt ?? Date.now(),
      }));
      let wait;
      try {
        wait = await waitUntilQueryable(response.document_id);
      } catch (error) {
        throw new ProcessingFailure(errorMessage(error, "Processing failed"));
      }
      const trace = wait.outcome === "queryable" ? wait.trace : null;
      const type = trace?.document_type ?? response.document_type ?? null;
      recordPerf(
        "document.upload_to_queryable",
        start,
        {
          case_id: String(caseId),
          document_id: response.document_id,
          chunk_count: trace?.indexing?.chunk_count ?? 0,
          document_type: type,
          timed_out: trace === null,
          ...extra,
        },
        { always: true },
      );
      if (!trace) {
        patch(key, { status: "unconfirmed", detail: texts.unconfirmed, rawFile: null });
        return true;
      }
      patch(key, {
        status: "success",
        rawFile: null,
        result: {
          ...response,
          status: "complete",
          document_type: trace.document_type ?? response.document_type,
          ai_doc_class: trace.document_type ?? response.ai_doc_class,
          text_extracted: trace.review_state?.text_extracted ?? response.text_extracted,
          chunks_indexed: trace.indexing?.chunk_count ?? null,
        },
      });
      return true;
    }
    patch(key, { status: "success", result: response, rawFile: null });
    recordPerf(
      "document.upload_to_queryable",
      start,
      {
        case_id: String(caseId),
        document_id: response.document_id ?? response.existing_document_id ?? null,
        upload_status: response.status ?? null,
        ...extra,
      },
      { always: true },
    );
    return true;
  };

  const startBatch = useCallback(
    async (files: readonly BatchFile[]) => {
      cancelDismiss();
      if (files.length === 0) {
        commit([]);
        setBatchMessage(NO_FILES_MESSAGE);
        finish(false);
        return;
      }
      const built = Date.now();
      const next: UploadItem[] = files.map((file, i) => {
        const invalid = file instanceof File ? validateUploadFile(file) : null;
        return {
          key: `${file.name}:${i}:${built}`,
          name: file.name || "Unknown file",
          status: invalid ? "skipped" : "pending",
          progress: 0,
          detail: invalid,
          rawFile: invalid ? null : file,
          result: null,
          processingStartedAt: null,
          elapsedLabel: null,
          overwriteError: false,
        };
      });
      commit(next);
      setBatchMessage(null);
      if (!next.some((i) => i.status === "pending")) {
        finish(false);
        return;
      }
      setPhase("active");
      let reached = false;
      for (const item of next) {
        if (item.status !== "pending") continue;
        if (!mounted.current) return;
        if (await send(item.key, false)) reached = true;
      }
      finish(reached);
    },
    [cancelDismiss, commit, finish, send],
  );

  const resendUpdated = useCallback(
    async (key: string) => {
      const item = itemsRef.current.find((i) => i.key === key);
      if (!item || !canResend(item)) return;
      cancelDismiss();
      setPhase("active");
      const reached = await send(key, true);
      finish(reached);
    },
    [cancelDismiss, finish, send],
  );

  return {
    phase,
    items,
    batchMessage,
    dismissPending,
    startBatch,
    resendUpdated,
    reset,
    cancelDismiss,
  };
}

/** Processing failed or an update was refused after the file had reached the service. */
class ProcessingFailure extends Error {}
