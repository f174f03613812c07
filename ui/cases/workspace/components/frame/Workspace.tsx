import { MessageSquare } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Group, Panel, Separator } from "react-resizable-panels";
import { usePortfolioUiStore } from "@/cases/portfolio";
import {
  documentsOf,
  type CaseRecord,
  type NewSinceBriefing,
} from "@/cases/workspace/utils/caseRecord";
import { askSeedQuestion } from "@/cases/workspace/utils/documents/selection";
import type { SidecarMode, TabLabel } from "@/cases/workspace/utils/urlState";
import type { HandOffMode } from "../documents/SelectionToolbar";
import { useCaseReload, useDocketFrame } from "../docket/useDocketFrame";
import { CaseWorkspaceSidecar } from "../sidecar/CaseWorkspaceSidecar";
import { useCaseIntelligence } from "@/pipeline";
import { CaseRefreshWatcher } from "../refresh/CaseRefreshWatcher";
import { createRefreshSignalStore, RefreshSignalContext } from "../refresh/refreshStore";
import { useElementWidth } from "@/core/useElementWidth";
import { useMediaQuery } from "../useMediaQuery";
import type { WorkspaceUrl } from "../useWorkspaceUrl";
import { CaseHeader } from "./CaseHeader";
import { OfflineBanner } from "./PageStates";
import { TabBar } from "./TabBar";
import { TabContent } from "./TabContent";
import { useFocusReturn } from "./useFocusReturn";

/** Phones scroll the whole page, so there an overlay is a full-screen sheet. */
const OVERLAY = "fixed inset-0 z-50 shadow-xl md:absolute md:z-30";

interface SelectedDocument {
  id: number;
  citation: unknown;
}

export interface WorkspaceProps {
  caseId: number;
  caption: string;
  record: CaseRecord;
  sinceBriefing: NewSinceBriefing | null;
  readOnly: boolean;
  offline: boolean;
  url: WorkspaceUrl;
  onReload: () => void;
}

/** The loaded case page: header, tabs, content and the sidecar in its docked or overlay place. */
export function Workspace({
  caseId,
  caption,
  record,
  sinceBriefing,
  readOnly,
  offline,
  url,
  onReload,
}: WorkspaceProps) {
  const wide = useMediaQuery("(min-width: 1280px)");
  const collapseRail = usePortfolioUiStore((s) => s.collapseSidebar);
  const [selected, setSelected] = useState<SelectedDocument | null>(null);
  const [expanded, setExpanded] = useState(false);
  const [seed, setSeed] = useState<string | null>(null);
  const reloadCase = useCaseReload(caseId);
  const docket = useDocketFrame(caseId, reloadCase);
  const [refreshStore] = useState(createRefreshSignalStore);
  const intelligence = useCaseIntelligence(caseId);
  const intelligenceFlags = useMemo(
    () => ({
      busy: intelligence.busy,
      updating: intelligence.extracting,
      failed: intelligence.failed,
    }),
    [intelligence.busy, intelligence.extracting, intelligence.failed],
  );
  // The canvas is drawn in the docked split or on its own; the width follows whichever is shown.
  const { ref: scrollRef, width: canvasWidth } = useElementWidth<HTMLDivElement>({
    box: "padding",
  });
  const open = url.sidecar !== null;
  const modal = open && (expanded || !wide);
  const rememberFocus = useFocusReturn(open, modal);

  const railArmed = useRef(true);
  useEffect(() => {
    if (!selected || !open) {
      railArmed.current = true;
      return;
    }
    if (railArmed.current) {
      railArmed.current = false;
      if (!usePortfolioUiStore.getState().sidebarCollapsed) collapseRail();
    }
  }, [selected, open, collapseRail]);

  const chooseTab = useCallback(
    (tab: TabLabel) => {
      setSelected(null);
      url.setTab(tab);
    },
    [url],
  );
  const openDocument = useCallback((id: number, citation?: unknown) => {
    if (!Number.isSafeInteger(id) || id <= 0) return;
    setSelected({ id, citation: citation ?? null });
  }, []);
  const openInDocuments = useCallback(
    (id: number, citation?: unknown) => {
      url.setTab("Documents");
      openDocument(id, citation);
    },
    [url, openDocument],
  );
  // A document opened from the sidecar (a cited answer) shows in the sidecar's preview.
  const previewFromSidecar = useCallback(
    (id: number, citation?: unknown) => {
      if (!Number.isSafeInteger(id) || id <= 0) return;
      url.previewDocument(id);
      openDocument(id, citation);
    },
    [url, openDocument],
  );
  const setMode = useCallback(
    (mode: SidecarMode | null) => {
      if (mode === null) setExpanded(false);
      else rememberFocus();
      url.setSidecar(mode);
    },
    [url, rememberFocus],
  );
  const closeSidecar = useCallback(() => setMode(null), [setMode]);
  const toggleSidecar = (mode: SidecarMode) => setMode(url.sidecar === mode ? null : mode);
  const ask = useCallback(
    (question: string) => {
      if (readOnly) return;
      setSeed(question);
      rememberFocus();
      url.setSidecar("ask");
    },
    [readOnly, url, rememberFocus],
  );
  // A selection handed to the sidecar: pinned in list order, the view and search kept.
  const handOff = useCallback(
    (mode: HandOffMode, ids: number[]) => {
      if (mode === "ask") {
        if (readOnly) return;
        setSeed(askSeedQuestion(ids));
      }
      rememberFocus();
      url.setSidecar(mode, ids);
    },
    [readOnly, url, rememberFocus],
  );
  const closeDocument = useCallback(() => setSelected(null), []);
  const unpin = useCallback((id: number) => url.setDocs(url.docs.filter((d) => d !== id)), [url]);
  const openDefense = useCallback(() => {
    setExpanded(false);
    setSelected(null);
    url.closeSidecarToTab("Defense");
  }, [url]);

  const canvas = (
    <div className="flex flex-col md:h-full md:min-h-0">
      <TabBar tab={url.tab} caseId={caseId} documents={documentsOf(record)} onTab={chooseTab} />
      <div
        ref={scrollRef}
        className="flex-1 bg-bg-tint-half p-4 md:min-h-0 md:overflow-y-auto md:p-6"
      >
        <TabContent
          tab={url.tab}
          caseId={caseId}
          caption={caption}
          record={record}
          sinceBriefing={sinceBriefing}
          readOnly={readOnly}
          canvasWidth={canvasWidth}
          onOpenDocument={openInDocuments}
          onTab={chooseTab}
          onAsk={ask}
          selectedDocument={url.sidecar === "preview" ? null : selected}
          docsView={url.docsView}
          docsQuery={url.docsQuery}
          onDocsView={url.setDocsView}
          onDocsQuery={url.setDocsQuery}
          onSelectDocument={openDocument}
          onCloseDocument={closeDocument}
          onHandOff={handOff}
          docket={docket}
          generatingBriefing={intelligence.generating}
          briefingError={intelligence.briefingError}
          onGenerateBriefing={intelligence.regenerateBriefing}
        />
        {!open && !readOnly ? (
          <button
            type="button"
            data-sidecar-focus-return="mobile-ask"
            onClick={() => setMode("ask")}
            className="mt-4 flex w-full items-center justify-center gap-2 rounded-lg bg-ink-900 px-4 py-3 text-sm font-semibold text-ink-fill-foreground md:hidden"
          >
            <MessageSquare aria-hidden="true" className="h-4 w-4" />
            Ask merid about this case
          </button>
        ) : null}
      </div>
    </div>
  );

  const sidecar = url.sidecar ? (
    <CaseWorkspaceSidecar
      mode={url.sidecar}
      caseId={caseId}
      caption={caption}
      record={record}
      pinned={url.docs}
      citation={
        url.sidecar === "preview" && selected && selected.id === url.docs[0]
          ? selected.citation
          : null
      }
      expanded={expanded}
      modal={modal}
      readOnly={readOnly}
      seedQuestion={seed}
      intelligence={intelligenceFlags}
      onStartUpdate={intelligence.startUpdate}
      onMode={(mode) => setMode(mode)}
      onClose={closeSidecar}
      onToggleExpanded={() => setExpanded((v) => !v)}
      onUnpin={unpin}
      onOpenDocument={previewFromSidecar}
      onSeedConsumed={() => setSeed(null)}
      onOpenDefense={openDefense}
    />
  ) : null;
  const docked = open && wide && !expanded;

  return (
    <RefreshSignalContext.Provider value={refreshStore}>
      <CaseRefreshWatcher caseId={caseId} store={refreshStore} />
      <div className="relative flex min-w-0 flex-1 flex-col md:min-h-0">
        <CaseHeader
          caseId={caseId}
          caption={caption}
          record={record}
          sinceBriefing={sinceBriefing}
          sidecar={url.sidecar}
          readOnly={readOnly}
          onToggleSidecar={toggleSidecar}
          intelligence={intelligence}
        />
        {offline ? <OfflineBanner onRetry={onReload} /> : null}
        <div className="relative flex-1 md:min-h-0">
          {docked ? (
            <Group orientation="horizontal" className="h-full">
              <Panel id="canvas" defaultSize="65%" minSize="40%">
                {canvas}
              </Panel>
              <Separator
                aria-label="Resize case workspace"
                className="w-1.5 bg-bg-hover transition-colors hover:bg-accent-soft-border data-[separator=active]:bg-accent"
              />
              <Panel id="sidecar" defaultSize="35%" minSize="20%" maxSize="60%">
                <div className="h-full border-l border-hairline-pane">{sidecar}</div>
              </Panel>
            </Group>
          ) : (
            canvas
          )}
          {open && expanded ? <div className={OVERLAY}>{sidecar}</div> : null}
        </div>
        {open && !wide && !expanded ? <div className={OVERLAY}>{sidecar}</div> : null}
      </div>
    </RefreshSignalContext.Provider>
  );
}
