import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { loadViewerDocument, type ViewerData } from "@/pipeline/api/loadViewerDocument";
import {
  viewerFailureOf,
  type ViewerAccessState,
  type ViewerFailure,
} from "@/pipeline/utils/viewerFailure";
import { createObjectLink, releaseObjectLink } from "@/pipeline/utils/objectLinks";

export interface DocumentLoadState {
  documentId: number | null;
  loading: boolean;
  failure: ViewerFailure | null;
  data: ViewerData | null;
}

const IDLE: DocumentLoadState = { documentId: null, loading: false, failure: null, data: null };

/**
 * Loads one document for the viewer while `open`. Each load has a generation and an abort
 * handle; only the latest may change the state or keep its local object link, which is released
 * on every reload, close and unmount.
 */
export function useDocumentLoad(
  documentId: number | null,
  open: boolean,
  mode: "modal" | "panel",
  onAccessStateChange?: (state: ViewerAccessState) => void,
) {
  const [state, setState] = useState<DocumentLoadState>(IDLE);
  const generation = useRef(0);
  const controller = useRef<AbortController | null>(null);
  const objectUrl = useRef<string | null>(null);
  const report = useRef(onAccessStateChange);
  useEffect(() => {
    report.current = onAccessStateChange;
  }, [onAccessStateChange]);

  const release = useCallback(() => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = null;
    if (objectUrl.current) releaseObjectLink(objectUrl.current);
    objectUrl.current = null;
  }, []);

  const load = useCallback(() => {
    release();
    if (documentId === null) {
      setState(IDLE);
      return;
    }
    const mine = generation.current;
    const abort = new AbortController();
    controller.current = abort;
    setState({ documentId, loading: true, failure: null, data: null });
    report.current?.("loading");
    const current = () => generation.current === mine && !abort.signal.aborted;

    loadViewerDocument(documentId, abort.signal, mode).then(
      ({ data, bytes }) => {
        if (!current()) return;
        let url = data.url;
        if (bytes) {
          url = createObjectLink(bytes);
          objectUrl.current = url;
        }
        setState({ documentId, loading: false, failure: null, data: { ...data, url } });
        report.current?.("ready");
      },
      (error: unknown) => {
        if (!current()) return;
        const failure = viewerFailureOf(error);
        setState({ documentId, loading: false, failure, data: null });
        report.current?.(failure.access);
        toast.error("Could not load document", { description: failure.text });
      },
    );
  }, [documentId, mode, release]);

  useEffect(() => {
    if (open) load();
    else setState(IDLE);
    return release;
  }, [open, load, release]);

  return { state, retry: load };
}
