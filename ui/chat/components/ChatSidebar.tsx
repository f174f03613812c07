import { MessageSquare, X } from "lucide-react";
import { useCallback, useEffect, useRef } from "react";
import { useReadOnly } from "@/core/frame/guards";
import type { ResponseMode } from "../api/types";
import { useChatStore } from "../stores/chatStore";
import type { ScopeMode } from "../stores/chatTypes";
import type { CitationRecord } from "../utils/evidenceTrace";
import { effectiveScope, surfaceKeyOf, threadKeyOf } from "../utils/scope";
import { ChatInput } from "./ChatInput";
import { ChatMessageList } from "./ChatMessageList";
import { ScopeBar } from "./ScopeBar";
import { useAnswerStream } from "./useAnswerStream";

export const PANEL_FAILURE = "Ask Merid could not complete this request. Please retry.";
const NO_DOCUMENTS: readonly number[] = [];

export interface ChatSidebarProps {
  /** The case the panel asks about; none asks across the portfolio. */
  caseId?: number | null;
  /** The case's displayed caption, for the header chip and the scope line. */
  caseCaption?: string | null;
  onClose?: () => void;
  /** A cited or referenced document was opened. */
  onDocClick?: (documentId: number | string, citation: CitationRecord) => void;
  /** A question to ask at once; sent whenever it changes to a non-empty text. */
  seedQuery?: string | null;
  /** Called once the seed question has been sent. */
  onSeedConsumed?: () => void;
  /** Pinned documents, the scope of "Selected documents". */
  documentIds?: readonly number[];
  onRemoveDocument?: (documentId: number) => void;
  /** Drawn inside a host panel that has its own header. */
  embedded?: boolean;
}

/**
 * The case chat panel. It keeps one thread per scope (this case, or the portfolio shared by every
 * case's panel), parks the thread it leaves and drops the events of any request it superseded.
 */
export function ChatSidebar({
  caseId,
  caseCaption,
  onClose,
  onDocClick,
  seedQuery,
  onSeedConsumed,
  documentIds = NO_DOCUMENTS,
  onRemoveDocument,
  embedded = false,
}: ChatSidebarProps) {
  const { readOnly } = useReadOnly();
  const hasCase = caseId !== undefined && caseId !== null;
  const surfaceKey = surfaceKeyOf(caseId);
  const stored = useChatStore((s) => s.surfaceScopes[surfaceKey]);
  const setSurfaceScope = useChatStore((s) => s.setSurfaceScope);
  const mode = effectiveScope(stored, hasCase, documentIds.length);
  const threadKey = threadKeyOf(mode, surfaceKey);
  const pinnedCount = documentIds.length;
  useEffect(() => {
    if (stored === "docs" && pinnedCount === 0) setSurfaceScope(surfaceKey, "case");
  }, [stored, pinnedCount, setSurfaceScope, surfaceKey]);
  const lastSeed = useRef<string | null>(null);
  const { ask, stop, abandon } = useAnswerStream({
    failureText: PANEL_FAILURE,
    withCorrections: true,
    stopKeeps: "marked",
  });

  useEffect(() => {
    if (readOnly) return;
    abandon();
    useChatStore.getState().restoreThread(threadKey);
    return () => {
      abandon();
      const s = useChatStore.getState();
      s.bankPartialAnswer("closed");
      s.stashThread(threadKey);
    };
  }, [threadKey, readOnly, abandon]);

  const latest = useRef({ caseId, mode, documentIds });
  latest.current = { caseId, mode, documentIds };

  const send = useCallback(
    (query: string, responseMode: ResponseMode) => {
      const { caseId: id, mode: scope, documentIds: pinned } = latest.current;
      const portfolio = scope === "portfolio" || id === undefined || id === null;
      ask(query, {
        scope: portfolio ? "cross_portfolio" : "within_case",
        case_id: scope === "portfolio" ? undefined : id,
        response_mode: responseMode,
        document_ids: scope === "docs" ? pinned : undefined,
      });
    },
    [ask],
  );

  useEffect(() => {
    if (!seedQuery) {
      lastSeed.current = null;
      return;
    }
    if (readOnly || seedQuery === lastSeed.current) return;
    lastSeed.current = seedQuery;
    send(seedQuery, "targeted");
    onSeedConsumed?.();
  }, [seedQuery, readOnly, send, onSeedConsumed]);

  const changeScope = useCallback(
    (next: ScopeMode) => setSurfaceScope(surfaceKey, next),
    [setSurfaceScope, surfaceKey],
  );
  const docClick = useCallback(
    (id: number | string, citation: CitationRecord) => onDocClick?.(id, citation),
    [onDocClick],
  );

  if (readOnly) return null;
  return (
    <aside aria-label="Ask Merid" className="flex h-full min-h-0 flex-col bg-bg">
      {!embedded ? (
        <div className="flex h-12 shrink-0 items-center gap-2 border-b border-hairline-pane px-3">
          <MessageSquare size={16} aria-hidden="true" className="text-accent" />
          <span className="font-semibold text-ink-900">Tarsel</span>
          {caseCaption ? (
            <span className="min-w-0 truncate rounded bg-bg-muted px-1.5 py-0.5 text-xs text-ink-700">
              {caseCaption}
            </span>
          ) : null}
          <button
            type="button"
            aria-label="Close chat"
            onClick={onClose}
            className="ml-auto inline-flex h-8 w-8 items-center justify-center rounded-md text-ink-600 hover:bg-bg-hover"
          >
            <X size={16} aria-hidden="true" />
          </button>
        </div>
      ) : null}
      <ChatMessageList
        compact
        caseId={caseId}
        onDocClick={docClick}
        onFollowUp={(text) => send(text, "targeted")}
      />
      <ScopeBar
        caseId={caseId}
        caption={caseCaption}
        pinned={documentIds}
        mode={mode}
        onChange={changeScope}
        onUnpin={onRemoveDocument}
      />
      <ChatInput compact draftKey={threadKey} onSend={send} onStop={stop} />
    </aside>
  );
}
