import { useCallback, useMemo } from "react";
import { useSearchParams } from "react-router";
import {
  readWorkspaceUrl,
  withDocs,
  withDocsQuery,
  withDocsView,
  withSidecar,
  withTab,
  type DocsView,
  type SidecarMode,
  type TabLabel,
} from "../utils/urlState";

/**
 * The case page's address state and its writers: tab and sidecar changes add a history entry,
 * Documents view and search text replace the current one.
 */
export function useWorkspaceUrl() {
  const [params, setParams] = useSearchParams();
  const state = useMemo(() => readWorkspaceUrl(params), [params]);

  const setTab = useCallback((tab: TabLabel) => setParams((p) => withTab(p, tab)), [setParams]);
  const setSidecar = useCallback(
    (mode: SidecarMode | null, docs?: readonly number[]) =>
      setParams((p) => withSidecar(p, mode, docs)),
    [setParams],
  );
  const setDocs = useCallback(
    (docs: readonly number[]) => setParams((p) => withDocs(p, docs)),
    [setParams],
  );
  const setDocsView = useCallback(
    (view: DocsView) => setParams((p) => withDocsView(p, view), { replace: true }),
    [setParams],
  );
  const setDocsQuery = useCallback(
    (query: string) => setParams((p) => withDocsQuery(p, query), { replace: true }),
    [setParams],
  );
  /** Closes the sidecar and switches tab in one history entry. */
  const closeSidecarToTab = useCallback(
    (tab: TabLabel) => setParams((p) => withTab(withSidecar(p, null), tab)),
    [setParams],
  );
  /**
   * Shows a document in the sidecar's preview, first among the pinned documents, and switches to
   * the Documents tab, in one history entry.
   */
  const previewDocument = useCallback(
    (id: number) =>
      setParams((p) => {
        const docs = readWorkspaceUrl(p).docs.filter((d) => d !== id);
        return withTab(withSidecar(p, "preview", [id, ...docs]), "Documents");
      }),
    [setParams],
  );
  return {
    ...state,
    setTab,
    setSidecar,
    previewDocument,
    setDocs,
    setDocsView,
    setDocsQuery,
    closeSidecarToTab,
  };
}

export type WorkspaceUrl = ReturnType<typeof useWorkspaceUrl>;
