import { evidenceTrace, type CitationRecord } from "@/chat";
import { extractionLines, modelRunLine } from "@/pipeline/utils/receipt";

function Section({ title, lines }: { title: string; lines: string[] }) {
  if (lines.length === 0) return null;
  return (
    <div>
      <p className="text-[11px] font-semibold uppercase tracking-wide text-ink-500">{title}</p>
      {lines.map((line, i) => (
        <p key={i} className="break-words text-xs text-ink-800">
          {line}
        </p>
      ))}
    </div>
  );
}

/** The evidence trace's audit trail: claim, extraction rows, locator and model run. */
export function ReceiptAuditTrail({ citation }: { citation: CitationRecord }) {
  if (!evidenceTrace.evidenceTraceOf(citation)) return null;
  const percent = evidenceTrace.formatPercent(evidenceTrace.citationConfidence(citation));
  const summary = ["Audit Trail", evidenceTrace.traceLabel(citation), percent]
    .filter(Boolean)
    .join(" · ");
  const claim = evidenceTrace.assertionText(citation);
  const run = modelRunLine(evidenceTrace.modelRun(citation));
  return (
    <details data-receipt-audit className="rounded-md border border-hairline-pane p-2">
      <summary className="cursor-pointer text-xs font-semibold text-ink-800">{summary}</summary>
      <div className="mt-2 flex flex-col gap-2">
        <Section title="Claim Checked" lines={claim ? [claim] : []} />
        <Section
          title="Extraction Source"
          lines={extractionLines(evidenceTrace.extractionRefs(citation))}
        />
        <Section title="Locator" lines={evidenceTrace.locatorParts(citation)} />
        <Section title="Model Run" lines={run ? [run] : []} />
      </div>
    </details>
  );
}
