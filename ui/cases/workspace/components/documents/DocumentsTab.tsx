import { ExhibitToggle } from "@/core/exhibits/ExhibitToggle";
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from "react";
import {
  CaseIntelligenceStrip,
  DocumentUploadPanel,
  FileIngestionStrip,
  IntakeRunPanel,
} from "@/pipeline";
import { docId, textOf, type DocumentRecord } from "@/cases/workspace/utils/documents/record";
import {
  allSelected,
  idsOf,
  selectedInOrder,
  toggleId,
  toggleIds,
} from "@/cases/workspace/utils/documents/selection";
import { matchingDocuments } from "@/cases/workspace/utils/documents/views";
import type { DocsView } from "@/cases/workspace/utils/urlState";
import { DocumentRow } from "./DocumentRow";
import { DocumentSearch } from "./DocumentSearch";
import { DocumentTable } from "./DocumentTable";
import { DocumentViewerPanel } from "./DocumentViewerPanel";
import { FoldersView } from "./FoldersView";
import { SelectionToolbar, type HandOffMode } from "./SelectionToolbar";
import { TimelineView } from "./TimelineView";
import { ViewSwitcher } from "./ViewSwitcher";

export interface DocumentsTabProps {
  caseId: number;
  documents: readonly DocumentRecord[];
  /** The case record's `canonical_truth`: its documents counted by operational state. */
  canonicalTruth?: {
    received_total?: unknown;
    operational_buckets?: Record<string, unknown> | null;
  } | null;
  readOnly: boolean;
  /** The document open in the viewer beside the list, if any. */
  selectedDocumentId: number | null;
  evidenceCitation: unknown;
  view: DocsView;
  query: string;
  onView: (view: DocsView) => void;
  onQuery: (query: string) => void;
  onOpenDocument: (id: number) => void;
  onCloseDocument: () => void;
  /** Pins the ids (in list order) in the sidecar's mode; `ask` carries the seed question. */
  onHandOff: (mode: HandOffMode, ids: number[]) => void;
}

/** The case's documents by family, on a timeline or in a table, with the viewer beside them. */
export function DocumentsTab(props: DocumentsTabProps) {
  const { caseId, documents, readOnly, view, query } = props;
  const [selection, setSelection] = useState<ReadonlySet<number>>(new Set());
  const [openedFolders, setOpenedFolders] = useState<ReadonlySet<string>>(new Set());
  const [dateOverrides, setDateOverrides] = useState<ReadonlyMap<number, string>>(new Map());
  const [editing, setEditing] = useState<number | null>(null);
  const [focusReturn, setFocusReturn] = useState<number | null>(null);
  const [reading, setReading] = useState(false);

  // Ids that left the documents list are no longer selected.
  const selected = useMemo(
    () => new Set(selectedInOrder(documents, selection)),
    [documents, selection],
  );
  const matching = useMemo(() => matchingDocuments(documents, query), [documents, query]);
  const matchingIds = useMemo(() => idsOf(matching), [matching]);
  const searching = query.trim() !== "";

  const dateOf = useCallback(
    (doc: DocumentRecord) => {
      const id = docId(doc);
      return (id !== null ? dateOverrides.get(id) : undefined) ?? textOf(doc.document_date);
    },
    [dateOverrides],
  );
  const toggle = useCallback((id: number) => setSelection((s) => toggleId(s, id)), []);
  const toggleMany = useCallback((ids: number[]) => setSelection((s) => toggleIds(s, ids)), []);
  const clearFocusReturn = useCallback(() => setFocusReturn(null), []);
  // Rows are memoised, so what they are handed stays the same from render to render.
  const openDocument = useRef(props.onOpenDocument);
  useLayoutEffect(() => {
    openDocument.current = props.onOpenDocument;
  });
  const open = useCallback((id: number) => openDocument.current(id), []);
  const dateSaved = useCallback((id: number, date: string) => {
    setDateOverrides((m) => new Map(m).set(id, date));
    setEditing(null);
  }, []);
  const editorClosed = useCallback((id: number) => {
    setEditing(null);
    setFocusReturn(id);
  }, []);

  const renderRow = (doc: DocumentRecord) => {
    const id = docId(doc);
    return (
      <DocumentRow
        key={id ?? `${textOf(doc.filename) ?? ""}-${textOf(doc.created_at) ?? ""}`}
        caseId={caseId}
        doc={doc}
        date={dateOf(doc)}
        readOnly={readOnly}
        checked={id !== null && selected.has(id)}
        active={id !== null && id === props.selectedDocumentId}
        editing={id !== null && editing === id}
        focusDateButton={id !== null && focusReturn === id}
        onToggle={toggle}
        onOpen={open}
        onEditDate={setEditing}
        onDateSaved={dateSaved}
        onEditorClosed={editorClosed}
        onFocusReturned={clearFocusReturn}
        exhibitToggle={<ExhibitToggle caseId={caseId} documentId={id} />}
      />
    );
  };

  let body;
  if (documents.length === 0) {
    body = <p className="text-sm text-ink-600">No documents</p>;
  } else if (matching.length === 0) {
    body = <p className="text-sm text-ink-600">{`No documents match “${query.trim()}”`}</p>;
  } else if (view === "timeline") {
    body = <TimelineView docs={matching} dateOf={dateOf} renderRow={renderRow} />;
  } else if (view === "list") {
    body = (
      <DocumentTable
        caseId={caseId}
        docs={matching}
        dateOf={dateOf}
        selection={selected}
        activeId={props.selectedDocumentId}
        onToggle={toggle}
        onToggleAll={toggleMany}
        onOpen={open}
      />
    );
  } else {
    body = (
      <FoldersView
        docs={matching}
        searching={searching}
        opened={openedFolders}
        onToggleFolder={(family) =>
          setOpenedFolders((s) => {
            const next = new Set(s);
            if (next.has(family)) next.delete(family);
            else next.add(family);
            return next;
          })
        }
        renderRow={renderRow}
      />
    );
  }

  const viewerOpen = props.selectedDocumentId !== null;
  const selectedDoc = documents.find((d) => docId(d) === props.selectedDocumentId) ?? null;
  const listHidden = viewerOpen && reading;

  return (
    <div className="flex flex-col gap-4 md:flex-row md:items-start">
      {!listHidden ? (
        <div
          className={`flex min-w-0 flex-col gap-3 ${viewerOpen ? "md:w-[42%] md:shrink-0" : "flex-1"}`}
        >
          <CaseIntelligenceStrip truth={props.canonicalTruth ?? null} />
          <FileIngestionStrip
            caseId={caseId}
            refreshKey={documents.length}
            docs={documents}
            onOpenDoc={props.onOpenDocument}
          />
          <ViewSwitcher view={view} onView={props.onView} />
          <SelectionToolbar
            count={selected.size}
            offerMatching={view !== "intake"}
            matchingCount={matchingIds.length}
            allMatchingSelected={allSelected(selected, matchingIds)}
            readOnly={readOnly}
            onToggleMatching={() => toggleMany(matchingIds)}
            onClear={() => setSelection(new Set())}
            onHandOff={(mode) => props.onHandOff(mode, selectedInOrder(documents, selected))}
          />
          {view === "intake" ? (
            readOnly ? null : (
              <IntakeRunPanel lockedCaseId={caseId} embedded />
            )
          ) : (
            <>
              <DocumentUploadPanel caseId={caseId} onViewExisting={props.onOpenDocument} />
              <DocumentSearch
                query={query}
                matches={matching.length}
                total={documents.length}
                onQuery={props.onQuery}
              />
              {body}
            </>
          )}
        </div>
      ) : null}
      {viewerOpen && props.selectedDocumentId !== null ? (
        <DocumentViewerPanel
          documentId={props.selectedDocumentId}
          doc={selectedDoc}
          citation={props.evidenceCitation}
          reading={reading}
          onReading={setReading}
          onClose={props.onCloseDocument}
        />
      ) : null}
    </div>
  );
}
