/** Access states a viewer reports to its host. */
export type ViewerAccessState = "loading" | "ready" | "denied" | "error";

export const UNAVAILABLE_TEXT = "This document is unavailable.";
export const LOAD_FAILED_TEXT = "The document could not be loaded. Please retry.";

/** A failed load as the user sees it and as telemetry records it. */
export interface ViewerFailure {
  /** The HTTP status when a response arrived, else "network_error". */
  status: number | "network_error";
  text: string;
  access: Extract<ViewerAccessState, "denied" | "error">;
}

/** The HTTP status an error carries, when it carries one. */
export function httpStatusOf(error: unknown): number | null {
  if (error && typeof error === "object" && "status" in error) {
    const status = (error as { status: unknown }).status;
    if (typeof status === "number" && Number.isInteger(status) && status > 0) return status;
  }
  return null;
}

/**
 * 403 and 404 mean the user may not see the document; everything else (network, time-out,
 * failed verification, other statuses) is a retryable failure. Verification reasons stay hidden.
 */
export function viewerFailureOf(error: unknown): ViewerFailure {
  const status = httpStatusOf(error);
  if (status === 403 || status === 404) {
    return { status, text: UNAVAILABLE_TEXT, access: "denied" };
  }
  return { status: status ?? "network_error", text: LOAD_FAILED_TEXT, access: "error" };
}

/** Whether an error is the abort of a superseded request rather than a failure. */
export function isAbortError(error: unknown): boolean {
  return error instanceof DOMException
    ? error.name === "AbortError"
    : error instanceof Error && error.name === "AbortError";
}
