import { readJsonOrThrow } from "@/core/api/readJson";
import { nowMs, recordPerf } from "@/core/telemetry/perf";
import { apiUrl } from "@/core/settings";
import { sizeInMb, uploadExtension } from "../utils/uploadRules";
import type { UploadResponse } from "./uploadTypes";

export const DEFAULT_UPLOAD_SOURCE = "Manual_Upload";

/** The multipart form of one upload. */
export function uploadForm(
  file: File,
  caseId: number | string,
  source: string,
  mode: "process" | "stage" | null,
  allowOverwrite = false,
): FormData {
  const form = new FormData();
  form.append("file", file, file.name);
  form.append("case_id", String(caseId));
  form.append("source", source);
  if (mode) form.append("mode", mode);
  if (allowOverwrite) form.append("allow_overwrite", "true");
  return form;
}

async function sendUpload(
  file: File,
  caseId: number | string,
  source: string,
  mode: "stage" | null,
  event: string,
  label: string,
): Promise<UploadResponse> {
  const start = nowMs();
  const response = await fetch(apiUrl("/api/pipeline/upload"), {
    method: "POST",
    body: uploadForm(file, caseId, source, mode),
  });
  recordPerf(
    event,
    start,
    {
      case_id: String(caseId),
      status: response.status,
      ext: uploadExtension(file.name),
      size_mb: sizeInMb(file.size),
    },
    { always: true },
  );
  return readJsonOrThrow<UploadResponse>(response, label);
}

/** The plain upload: the file is filed and processed, without progress. */
export function uploadDocument(
  file: File,
  caseId: number | string,
  source = DEFAULT_UPLOAD_SOURCE,
): Promise<UploadResponse> {
  return sendUpload(file, caseId, source, null, "document.upload.inline", "Upload");
}

/** Files the document unprocessed, held for a later process-staged run. */
export function stageDocument(
  file: File,
  caseId: number | string,
  source = DEFAULT_UPLOAD_SOURCE,
): Promise<UploadResponse> {
  return sendUpload(file, caseId, source, "stage", "document.upload.stage", "Stage");
}
