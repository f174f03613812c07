import { ArrowLeft, ChevronRight, Loader2, Quote } from "lucide-react";
import { useState, type ReactNode } from "react";
import { evidenceTrace, type CitationRecord } from "@/chat";
import { citationCarriesPassage, citationPassage } from "@/pipeline/utils/citationText";
import type { HighlightStatus } from "@/pipeline/utils/highlightSearch";
import {
  dataRowsText,
  locatorConfidenceLine,
  receiptText,
  whereChips,
} from "@/pipeline/utils/receipt";
import { ReceiptAuditTrail } from "./ReceiptAuditTrail";
import { useReceiptText } from "./useReceiptText";

export interface CitationReceiptPanelProps {
  documentId: number | null;
  citation: CitationRecord | null;
  highlightStatus: HighlightStatus | null;
}

function GridRow({ label, value }: { label: string; value: ReactNode }) {
  return (
    <>
      <dt className="text-ink-500">{label}</dt>
      <dd className="text-ink-900">{value}</dd>
    </>
  );
}

function Heading({ children }: { children: ReactNode }) {
  return (
    <h4 className="text-[11px] font-semibold uppercase tracking-wide text-ink-500">{children}</h4>
  );
}

/** Where the evidence is, how good the located passage is, and the trace's audit trail. */
export function CitationReceiptPanel({
  documentId,
  citation,
  highlightStatus,
}: CitationReceiptPanelProps) {
  const visible =
    !!citation &&
    (citationPassage(citation) !== "" || evidenceTrace.sourceLocation(citation) !== null);
  const fetched = useReceiptText(documentId, citation, visible);
  const identity = `${documentId}`;
  const [expandedFor, setExpandedFor] = useState<{ id: string; citation: unknown } | null>(null);
  if (!visible || !citation) return null;

  const expanded = expandedFor?.id === identity && expandedFor.citation === citation;
  if (!expanded) {
    return (
      <button
        type="button"
        data-receipt="collapsed"
        title="Show evidence"
        aria-label="Show evidence"
        onClick={() => setExpandedFor({ id: identity, citation })}
        className="flex h-full min-h-24 w-full flex-row items-center justify-center gap-1.5 border-hairline-pane bg-bg-muted px-2 py-3 text-xs font-semibold text-ink-700 hover:bg-bg-hover md:w-10 md:flex-col"
      >
        <ArrowLeft aria-hidden="true" className="h-3.5 w-3.5" />
        <Quote aria-hidden="true" className="h-3.5 w-3.5" />
        <span className="md:[writing-mode:vertical-rl]">Receipt</span>
      </button>
    );
  }

  const text = fetched.text ?? "";
  const r = receiptText(citation, text);
  const passage = citationPassage(citation);
  const percent = evidenceTrace.formatPercent(evidenceTrace.citationConfidence(citation));
  const claim = evidenceTrace.assertionText(citation);
  const confidenceLine = locatorConfidenceLine(citation);
  const textLoaded = fetched.text !== null;

  let passageBlock: ReactNode;
  if (r.shownPassage !== null) {
    passageBlock = (
      <div>
        <Heading>Passage matched</Heading>
        <blockquote className="mt-1 border-l-2 border-accent pl-2 text-sm text-ink-900">
          {r.shownPassage}
        </blockquote>
      </div>
    );
  } else if (r.issueP || r.locatorText) {
    passageBlock = (
      <div>
        <p className="text-xs text-partial">{r.noisyNotice}</p>
        <details className="mt-1">
          <summary className="cursor-pointer text-xs text-ink-600">Raw extracted text</summary>
          <p className="mt-1 whitespace-pre-wrap break-words text-xs text-ink-700">
            {r.issueP ? passage : r.locatorText}
          </p>
        </details>
      </div>
    );
  } else {
    passageBlock = (
      <p className="text-xs text-ink-600">Reconstructing passage from source location.</p>
    );
  }

  let textBlock: ReactNode;
  if (fetched.loading) {
    textBlock = (
      <p role="status" className="flex items-center gap-2 text-xs text-ink-500">
        <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
        Loading extracted text…
      </p>
    );
  } else if (fetched.error) {
    textBlock = <p className="text-xs text-denied">{fetched.error}</p>;
  } else {
    textBlock = (
      <>
        {r.issueL && r.shownPassage !== null ? (
          <p className="text-xs text-partial">{r.noisyNotice}</p>
        ) : null}
        {r.window && !r.issueP && !r.issueL ? (
          <details data-receipt-window>
            <summary className="cursor-pointer text-xs text-ink-600">Surrounding OCR text</summary>
            <p className="mt-1 whitespace-pre-wrap break-words text-xs text-ink-700">
              {r.window.before}
              <mark className="bg-yellow-200 text-ink-900">{r.window.match}</mark>
              {r.window.after}
            </p>
          </details>
        ) : null}
        {textLoaded && citationCarriesPassage(citation) && !r.window ? (
          <p className="text-xs text-ink-600">
            Passage metadata is present, but the stored OCR text could not be aligned in this
            viewer.
          </p>
        ) : null}
      </>
    );
  }

  return (
    <section
      data-receipt="expanded"
      aria-label="Citation Receipt"
      className="flex h-full min-h-0 flex-col gap-3 overflow-y-auto bg-paper p-3 text-sm"
    >
      <header className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          <h3 className="font-display text-sm font-semibold text-ink-900">Citation Receipt</h3>
          <p className="text-xs text-ink-500">{evidenceTrace.traceLabel(citation)}</p>
        </div>
        <button
          type="button"
          title="Collapse citation receipt"
          aria-label="Collapse citation receipt"
          onClick={() => setExpandedFor(null)}
          className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          <ChevronRight aria-hidden="true" className="h-4 w-4" />
        </button>
      </header>
      <div className="flex flex-col gap-2">
        <Heading>Where to find it</Heading>
        <ul aria-label="Where to find it" className="flex flex-wrap gap-1">
          {whereChips(citation, documentId, evidenceTrace.inferredPage(citation)).map((chip) => (
            <li
              key={chip}
              data-receipt-chip
              className="rounded-full border border-paper-border bg-bg-muted px-2 py-0.5 text-xs text-ink-800"
            >
              {chip}
            </li>
          ))}
        </ul>
        <dl className="grid grid-cols-[auto_1fr] gap-x-3 gap-y-1 text-xs">
          <GridRow label="Evidence link" value={evidenceTrace.confidenceLabel(citation)} />
          <GridRow label="Where" value={evidenceTrace.locationBasis(citation)} />
          <GridRow label="Passage" value={r.passageQuality} />
          <GridRow label="Highlight" value={highlightStatus?.label ?? "checking"} />
          <GridRow
            label="Data rows"
            value={dataRowsText(evidenceTrace.extractionRefs(citation).length)}
          />
          {percent ? <GridRow label="Match" value={percent} /> : null}
        </dl>
      </div>
      {claim ? (
        <div>
          <Heading>Checked claim</Heading>
          <p className="mt-1 text-sm text-ink-900">{claim}</p>
        </div>
      ) : null}
      {passageBlock}
      {confidenceLine ? <p className="text-xs text-ink-600">{confidenceLine}</p> : null}
      {textBlock}
      <ReceiptAuditTrail citation={citation} />
    </section>
  );
}
