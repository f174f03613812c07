import { Maximize2, Minimize2, X } from "lucide-react";
import { useId, useRef, useState } from "react";
import type { ViewerAccessState } from "@/pipeline";
import { documentsOf, type CaseRecord } from "@/cases/workspace/utils/caseRecord";
import type { SidecarMode } from "@/cases/workspace/utils/urlState";
import { AccessPanel } from "../AccessPanel";
import { ChatSidebar } from "@/chat";
import { DocumentTypeFooter } from "@/pipeline";
import { CorrespondenceGate } from "./CorrespondenceGate";
import { DocumentViewerSlot } from "./DocumentViewerSlot";
import { IntelligenceSummary, type IntelligenceFlags } from "./IntelligenceSummary";
import { PinnedChips } from "./PinnedChips";
import { useSidecarModal } from "./useSidecarModal";

/** The type line under a previewed document, when the case record lists the document. */
function typeFooter(record: CaseRecord, documentId: number) {
  const document = documentsOf(record).find((d) => d.id === documentId);
  return document ? <DocumentTypeFooter document={{ ...document }} /> : undefined;
}

const MODES: { mode: SidecarMode; label: string }[] = [
  { mode: "ask", label: "Ask Merid" },
  { mode: "intel", label: "Intelligence" },
  { mode: "preview", label: "Preview" },
  { mode: "corr", label: "Correspondence" },
];

export interface CaseWorkspaceSidecarProps {
  mode: SidecarMode;
  caseId: number;
  caption: string;
  record: CaseRecord;
  pinned: readonly number[];
  citation: unknown;
  expanded: boolean;
  modal: boolean;
  readOnly: boolean;
  seedQuestion: string | null;
  intelligence: IntelligenceFlags;
  onMode: (mode: SidecarMode) => void;
  onClose: () => void;
  onToggleExpanded: () => void;
  onUnpin: (id: number) => void;
  onOpenDocument: (id: number, citation?: unknown) => void;
  onSeedConsumed: () => void;
  onOpenDefense: () => void;
  onStartUpdate?: () => void;
}

/** The case page's side panel: Ask Merid, Intelligence, Preview or Correspondence. */
export function CaseWorkspaceSidecar(props: CaseWorkspaceSidecarProps) {
  const { mode, pinned, readOnly } = props;
  const titleId = useId();
  const rootRef = useRef<HTMLElement>(null);
  const closeRef = useRef<HTMLButtonElement>(null);
  useSidecarModal(props.modal, rootRef, closeRef, props.onClose);

  const [access, setAccess] = useState<Readonly<Record<number, ViewerAccessState>>>({});

  const restricted = mode === "ask" && readOnly;
  // The preview's chips wait until the viewer reports its document ready.
  const previewReady = pinned.length > 0 && access[pinned[0]] === "ready";
  const showChips = !restricted && mode !== "corr" && (mode !== "preview" || previewReady);

  let body;
  if (restricted) {
    body = <AccessPanel />;
  } else if (mode === "ask") {
    body = (
      <ChatSidebar
        embedded
        caseId={props.caseId}
        caseCaption={props.caption}
        documentIds={pinned}
        onRemoveDocument={props.onUnpin}
        onDocClick={(id, citation) => props.onOpenDocument(Number(id), citation)}
        onClose={props.onClose}
        seedQuery={props.seedQuestion}
        onSeedConsumed={props.onSeedConsumed}
      />
    );
  } else if (mode === "intel") {
    body = (
      <IntelligenceSummary
        record={props.record}
        readOnly={readOnly}
        flags={props.intelligence}
        onStartUpdate={props.onStartUpdate}
        onOpenDefense={props.onOpenDefense}
      />
    );
  } else if (mode === "preview") {
    body =
      pinned.length > 0 ? (
        <DocumentViewerSlot
          caseId={props.caseId}
          documentId={pinned[0]}
          citation={props.citation}
          onClose={() => props.onUnpin(pinned[0])}
          footer={typeFooter(props.record, pinned[0])}
          onAccessStateChange={(id, state) =>
            setAccess((known) => (known[id] === state ? known : { ...known, [id]: state }))
          }
        />
      ) : (
        <div className="text-sm">
          <p className="font-semibold text-ink-900">No document selected</p>
          <p className="mt-1 text-ink-600">
            Select a document from Documents, Docket, or a cited answer to preview it here.
          </p>
        </div>
      );
  } else {
    body = (
      <CorrespondenceGate
        caseId={props.caseId}
        pinned={pinned}
        readOnly={readOnly}
        onUnpin={props.onUnpin}
      />
    );
  }

  return (
    <aside
      ref={rootRef}
      tabIndex={-1}
      {...(props.modal
        ? { role: "dialog", "aria-modal": true, "aria-labelledby": titleId }
        : { "aria-label": "Case workspace sidecar" })}
      className="flex h-full min-h-0 flex-col bg-paper outline-none"
    >
      <header className="flex items-start gap-2 border-b border-hairline-pane px-4 py-3">
        <div className="min-w-0 flex-1">
          <h2 id={titleId} className="font-display text-sm font-semibold text-ink-900">
            Case workspace
          </h2>
          <p className="truncate text-xs text-ink-500">{props.caption}</p>
        </div>
        <button
          type="button"
          aria-label={props.expanded ? "Return sidecar to dock" : "Expand sidecar over canvas"}
          title={props.expanded ? "Return to dock" : "Expand"}
          onClick={props.onToggleExpanded}
          className="rounded p-1.5 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          {props.expanded ? (
            <Minimize2 aria-hidden="true" className="h-4 w-4" />
          ) : (
            <Maximize2 aria-hidden="true" className="h-4 w-4" />
          )}
        </button>
        <button
          ref={closeRef}
          type="button"
          aria-label="Close sidecar"
          title="Close"
          onClick={props.onClose}
          className="rounded p-1.5 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          <X aria-hidden="true" className="h-4 w-4" />
        </button>
      </header>
      <div
        role="group"
        aria-label="Sidecar mode"
        className="flex flex-wrap gap-1 border-b border-hairline-pane px-3 py-2"
      >
        {MODES.filter((m) => !(m.mode === "ask" && readOnly)).map((m) => (
          <button
            key={m.mode}
            type="button"
            aria-pressed={mode === m.mode}
            disabled={m.mode === "preview" && pinned.length === 0}
            onClick={() => props.onMode(m.mode)}
            className={`rounded-md px-2.5 py-1 text-xs font-medium disabled:cursor-not-allowed disabled:opacity-40 ${
              mode === m.mode
                ? "bg-ink-900 text-ink-fill-foreground"
                : "text-ink-700 hover:bg-bg-hover"
            }`}
          >
            {m.label}
          </button>
        ))}
      </div>
      <div className="flex min-h-0 flex-1 flex-col gap-3 overflow-y-auto p-4">
        {showChips ? <PinnedChips docs={pinned} onUnpin={props.onUnpin} /> : null}
        {body}
      </div>
    </aside>
  );
}
