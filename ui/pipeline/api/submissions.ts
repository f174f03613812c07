import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import axios, { type AxiosProgressEvent } from "axios";
import { ApiError } from "@/core/api/ApiError";
import { detailOf, listFromBody, readJsonOrThrow } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import { getBearerToken } from "@/core/session/bearer";
import { apiUrl } from "@/core/settings";

/** The processing estimate the service works out from a manifest. */
export interface CostEstimate {
  cost_usd_low?: number | null;
  cost_usd_high?: number | null;
  duration_minutes?: [number, number] | number[] | null;
  disclaimer?: string | null;
}

export interface ManifestEntry {
  name?: string;
  flags?: string[] | null;
}

/** A case folder a client organisation sends for review. */
export interface Submission {
  id: number;
  case_caption?: string | null;
  file_count?: number | null;
  total_bytes?: number | null;
  status?: string | null;
  reject_reason?: string | null;
  created_at?: string | null;
  manifest?: ManifestEntry[] | null;
  cost_estimate?: CostEstimate | null;
}

/** One file of the create request, declared before any byte is sent. */
export interface ManifestFile {
  name: string;
  size: number;
  content_type: string | null;
}

const json = (body: unknown): RequestInit => ({
  method: "POST",
  headers: { "Content-Type": "application/json" },
  body: JSON.stringify(body),
});

/** The manifest of the chosen files, in order. */
export function manifestOf(files: readonly File[]): ManifestFile[] {
  return files.map((file) => ({
    name: file.name,
    size: file.size,
    content_type: file.type || null,
  }));
}

/** POST /api/submissions: a draft with the file check and the estimate. */
export async function createSubmission(
  caseCaption: string | null,
  manifest: readonly ManifestFile[],
): Promise<Submission> {
  const response = await fetch(
    apiUrl("/api/submissions"),
    json({ case_caption: caseCaption, manifest }),
  );
  return readJsonOrThrow<Submission>(response, "Create submission");
}

/** POST /api/submissions/{id}/files: one file, with its byte progress (0–100). */
export async function uploadSubmissionFile(
  submissionId: number,
  file: File,
  onProgress?: (percent: number) => void,
): Promise<unknown> {
  const form = new FormData();
  form.append("file", file, file.name);
  const token = await getBearerToken();
  let response;
  try {
    response = await axios.post(apiUrl(`/api/submissions/${submissionId}/files`), form, {
      headers: token ? { Authorization: `Bearer ${token}` } : {},
      responseType: "text",
      transformResponse: (data: unknown) => data,
      validateStatus: () => true,
      onUploadProgress: (event: AxiosProgressEvent) => {
        if (event.total) onProgress?.(Math.round((event.loaded / event.total) * 100));
      },
    });
  } catch (error) {
    throw new ApiError(error instanceof Error ? error.message : "Network error", 0);
  }
  let body: unknown = {};
  try {
    body = JSON.parse(String(response.data));
  } catch {
    // a body that is not JSON counts as {}
  }
  if (response.status < 200 || response.status >= 300) {
    throw new ApiError(detailOf(body) ?? `Upload file error: ${response.status}`, response.status);
  }
  return body;
}

/** POST /api/submissions/{id}/submit: hands the submission to the review team. */
export async function submitSubmission(submissionId: number): Promise<unknown> {
  const response = await fetch(apiUrl(`/api/submissions/${submissionId}/submit`), {
    method: "POST",
  });
  return readJsonOrThrow(response, "Submit case");
}

/** GET /api/submissions: the caller's organisation's submissions, as the service lists them. */
export async function listOwnSubmissions(): Promise<Submission[]> {
  const response = await fetch(apiUrl("/api/submissions"));
  const body = await readJsonOrThrow<unknown>(response, "Submissions");
  return Array.isArray(body) ? [] : listFromBody<Submission>(body, "submissions");
}

export function ownSubmissionsQuery(enabled = true) {
  return queryOptions({
    queryKey: queryKeys.submissions(),
    queryFn: listOwnSubmissions,
    enabled,
  });
}

export const useOwnSubmissions = (enabled = true) => useQuery(ownSubmissionsQuery(enabled));

export function useCreateSubmission() {
  return useMutation({
    mutationFn: ({ caption, files }: { caption: string | null; files: readonly File[] }) =>
      createSubmission(caption, manifestOf(files)),
  });
}

export function useUploadSubmissionFile() {
  return useMutation({
    mutationFn: ({
      submissionId,
      file,
      onProgress,
    }: {
      submissionId: number;
      file: File;
      onProgress?: (percent: number) => void;
    }) => uploadSubmissionFile(submissionId, file, onProgress),
  });
}

/** Submitting changes the organisation's list. */
export function useSubmitSubmission() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: (submissionId: number) => submitSubmission(submissionId),
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.submissions() }),
  });
}
