import { useEffect, useMemo, useRef } from "react";
import { toast } from "sonner";
import { useViewerDocument, type ViewerData } from "@/pipeline/api/loadViewerDocument";
import {
  viewerFailureOf,
  type ViewerAccessState,
  type ViewerFailure,
} from "@/pipeline/utils/viewerFailure";
import { useObjectLink } from "./useObjectLink";

export interface DocumentLoadState {
  documentId: number | null;
  loading: boolean;
  failure: ViewerFailure | null;
  data: ViewerData | null;
}

const IDLE: DocumentLoadState = { documentId: null, loading: false, failure: null, data: null };

/**
 * Loads one document for the viewer while `open`. Verified bytes are shown through a local object
 * link of this viewer's own, released on every reload, close and unmount. Each change of the
 * access state is reported once; each failure raises one toast.
 */
export function useDocumentLoad(
  documentId: number | null,
  open: boolean,
  mode: "modal" | "panel",
  onAccessStateChange?: (state: ViewerAccessState) => void,
) {
  const active = open && documentId !== null;
  const query = useViewerDocument(active ? documentId : null, mode);
  const loaded = active ? query.data : undefined;
  const bytes = loaded?.bytes ?? null;
  const url = useObjectLink(bytes);
  const error = active && query.isError ? query.error : null;
  const failure = useMemo(() => (error ? viewerFailureOf(error) : null), [error]);

  const linkPending = bytes !== null && url === null;
  const loading = active && failure === null && (query.isPending || linkPending);
  const data =
    loaded && !linkPending ? { ...loaded.data, url: bytes ? url : loaded.data.url } : null;
  const state: DocumentLoadState = active ? { documentId, loading, failure, data } : IDLE;

  const access: ViewerAccessState | null = !active
    ? null
    : loading
      ? "loading"
      : failure
        ? failure.access
        : data
          ? "ready"
          : null;
  const report = useRef(onAccessStateChange);
  useEffect(() => {
    report.current = onAccessStateChange;
  }, [onAccessStateChange]);
  const reported = useRef<ViewerAccessState | null>(null);
  useEffect(() => {
    if (access === reported.current) return;
    reported.current = access;
    if (access !== null) report.current?.(access);
  }, [access]);

  const toasted = useRef<unknown>(null);
  useEffect(() => {
    if (!error || !failure || toasted.current === error) return;
    toasted.current = error;
    toast.error("Could not load document", { description: failure.text });
  }, [error, failure]);

  return { state, retry: () => void query.refetch() };
}
