import axios, { type AxiosProgressEvent } from "axios";
import { detailOf } from "@/core/api/readJson";
import { getBearerToken } from "@/core/session/bearer";
import { apiUrl } from "@/core/settings";
import { nowMs, recordPerf } from "@/core/telemetry/perf";
import { sizeInMb, uploadExtension } from "../utils/uploadRules";
import { DEFAULT_UPLOAD_SOURCE, uploadForm } from "./uploadDocument";
import type { UploadResponse } from "./uploadTypes";

/** A single tracked upload gives up after ten minutes. */
export const TRACKED_UPLOAD_TIMEOUT_MS = 600_000;

export type UploadFailureKind = "http" | "parse" | "network" | "timeout" | "aborted";

/**
 * A tracked upload that failed. `uploadComplete` tells a file whose bytes all reached the
 * service (so it may be on file, unconfirmed) from one that never arrived.
 */
export class UploadError extends Error {
  readonly kind: UploadFailureKind;
  readonly status: number | null;
  readonly uploadComplete: boolean;

  constructor(message: string, kind: UploadFailureKind, status: number | null, complete: boolean) {
    super(message);
    this.name = "UploadError";
    this.kind = kind;
    this.status = status;
    this.uploadComplete = complete;
  }
}

export interface TrackedUploadOptions {
  onProgress?: (percent: number) => void;
  source?: string;
  mode?: "process" | "stage";
  allowOverwrite?: boolean;
  signal?: AbortSignal;
}

/** The failure text of a transport failure, by whether every byte had been sent. */
export function transportFailureMessage(
  kind: "network" | "timeout" | "aborted",
  complete: boolean,
): string {
  if (kind === "aborted") return "Upload cancelled";
  if (kind === "timeout") {
    return complete
      ? "The file finished uploading but the server is taking too long to confirm it."
      : "The upload timed out before it could finish.";
  }
  return complete
    ? "The file finished uploading but the server never confirmed it."
    : "Network error — the connection dropped during upload.";
}

function isJsonObject(body: unknown): body is Record<string, unknown> {
  return body !== null && typeof body === "object" && !Array.isArray(body);
}

/**
 * Uploads one file with progress. Resolves with the body of a 2xx JSON answer; every other
 * outcome is an `UploadError`. One "document.upload.accepted" timing event is always sent.
 */
export async function uploadDocumentTracked(
  file: File,
  caseId: number | string,
  options: TrackedUploadOptions = {},
): Promise<UploadResponse> {
  const mode = options.mode ?? "process";
  const start = nowMs();
  let complete = false;
  const base = { case_id: String(caseId), mode };
  const sizeFacts = { ext: uploadExtension(file.name), size_mb: sizeInMb(file.size) };
  const report = (metadata: Record<string, unknown>) =>
    recordPerf("document.upload.accepted", start, metadata, { always: true });

  const token = await getBearerToken();
  try {
    const response = await axios.post(
      apiUrl("/api/pipeline/upload"),
      uploadForm(
        file,
        caseId,
        options.source ?? DEFAULT_UPLOAD_SOURCE,
        mode,
        options.allowOverwrite ?? false,
      ),
      {
        headers: token ? { Authorization: `Bearer ${token}` } : {},
        withCredentials: true,
        timeout: TRACKED_UPLOAD_TIMEOUT_MS,
        signal: options.signal,
        responseType: "text",
        transformResponse: (data: unknown) => data,
        validateStatus: () => true,
        onUploadProgress: (event: AxiosProgressEvent) => {
          if (!event.total) return;
          const percent = Math.round((event.loaded / event.total) * 100);
          if (percent >= 100) complete = true;
          options.onProgress?.(percent);
        },
      },
    );
    let body: unknown;
    try {
      body = JSON.parse(String(response.data));
    } catch {
      report({ ...base, status: response.status, parse_error: true });
      throw new UploadError(`Upload error: ${response.status}`, "parse", response.status, complete);
    }
    const answer = isJsonObject(body) ? (body as UploadResponse) : {};
    report({
      ...base,
      status: response.status,
      ...sizeFacts,
      document_id: answer.document_id ?? answer.existing_document_id ?? null,
      upload_status: answer.status ?? null,
    });
    if (response.status < 200 || response.status >= 300) {
      const message = detailOf(body) ?? `Upload error: ${response.status}`;
      throw new UploadError(message, "http", response.status, complete);
    }
    return answer;
  } catch (error) {
    if (error instanceof UploadError) throw error;
    const kind: "network" | "timeout" | "aborted" = axios.isCancel(error)
      ? "aborted"
      : axios.isAxiosError(error) && (error.code === "ECONNABORTED" || error.code === "ETIMEDOUT")
        ? "timeout"
        : "network";
    const status =
      kind === "network" ? "network_error" : kind === "timeout" ? "timeout" : "aborted";
    report({ ...base, status, upload_finished: complete });
    throw new UploadError(transportFailureMessage(kind, complete), kind, null, complete);
  }
}
