import { useQuery } from "@tanstack/react-query";
import { AlertTriangle, CheckCircle2, ChevronDown, ChevronRight } from "lucide-react";
import { useEffect, useId, useMemo, useState, type KeyboardEvent } from "react";
import { toPositiveId } from "@/core/cases/positiveId";
import { queryKeys } from "@/core/queryKeys";
import { laborLawAnalysisQuery } from "@/cases/workspace/api/laborLawAnalysis";
import {
  LABOR_LAW_SECTIONS,
  evidenceBadge,
  type SectionResult,
  type SupportingPassage,
} from "@/cases/workspace/utils/laborLaw";
import { useFollowRefresh } from "../refresh/useFollowRefresh";

const TONE = {
  good: "bg-granted/10 text-granted",
  warn: "bg-partial/10 text-partial",
  bad: "bg-denied/10 text-denied",
  neutral: "bg-bg-tint text-ink-600",
} as const;

const activate = (run: () => void) => (event: KeyboardEvent) => {
  if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    run();
  }
};

function Badge({ state }: { state: unknown }) {
  const badge = evidenceBadge(state);
  return (
    <span
      className={`inline-flex shrink-0 items-center gap-1 rounded px-1.5 py-0.5 text-[11px] font-semibold ${TONE[badge.tone]}`}
    >
      {badge.mark === "check" ? <CheckCircle2 aria-hidden="true" className="h-3 w-3" /> : null}
      {badge.mark === "warning" ? <AlertTriangle aria-hidden="true" className="h-3 w-3" /> : null}
      {badge.text}
    </span>
  );
}

function Passage({
  passage,
  onOpen,
}: {
  passage: SupportingPassage;
  onOpen: (passage: SupportingPassage) => void;
}) {
  return (
    <li>
      <button
        type="button"
        onClick={() => onOpen(passage)}
        className="block w-full cursor-pointer rounded-md border border-hairline-pane bg-bg p-2 text-left text-xs hover:bg-bg-hover"
      >
        <span className="block font-medium text-ink-900">
          {passage.citation_text || "Document Record"}
        </span>
        {passage.verbatim_quote ? (
          <span className="mt-1 block text-ink-600 italic">{`"${passage.verbatim_quote}"`}</span>
        ) : null}
      </button>
    </li>
  );
}

function SectionBody({
  result,
  onOpen,
}: {
  result: SectionResult;
  onOpen: (passage: SupportingPassage) => void;
}) {
  const passages = Array.isArray(result.supporting_passages) ? result.supporting_passages : [];
  return (
    <div className="flex flex-col gap-2 px-3 pb-3 text-xs text-ink-700">
      {result.factual_summary || result.explanation ? (
        <p>{result.factual_summary || result.explanation}</p>
      ) : null}
      {passages.length > 0 ? (
        <>
          <p className="font-semibold text-ink-900">Supporting Evidence Passages</p>
          <ul className="flex flex-col gap-1.5">
            {passages.map((p, i) => (
              <Passage key={String(p.passage_id ?? i)} passage={p} onOpen={onOpen} />
            ))}
          </ul>
        </>
      ) : null}
    </div>
  );
}

/** The statutory evaluation of the case, one expandable row per Labor Law section. */
export function LaborLawCard({
  caseId,
  venueName,
  onOpenDocument,
}: {
  caseId: unknown;
  venueName: string | null;
  /** Opens the passage's document with the passage as the viewer's evidence citation. */
  onOpenDocument: (documentId: number, citation: unknown) => void;
}) {
  const id = toPositiveId(caseId);
  const query = useQuery(laborLawAnalysisQuery(id));
  const key = useMemo(() => queryKeys.laborLawAnalysis(id ?? ""), [id]);
  useFollowRefresh(key, id, query.data !== undefined);
  const [open, setOpen] = useState<string | null>("240(1)");
  const panelBase = useId();
  const record = query.data;

  // Every accepted answer, even one equal to the last, reopens §240(1) when its evidence is present.
  const answeredAt = query.dataUpdatedAt;
  useEffect(() => {
    if (record?.section_240_1_result?.evidence_state === "evidence_present") {
      setOpen((current) => current ?? "240(1)");
    }
  }, [record, answeredAt]);

  if (id === null) return null;
  if (query.isPending) {
    return (
      <p role="status" className="text-xs text-ink-600">
        {`Evaluating statutory decision graphs for matter #${id}...`}
      </p>
    );
  }
  if (query.isError) {
    return (
      <p role="alert" className="flex items-center gap-1.5 text-xs text-partial">
        <AlertTriangle aria-hidden="true" className="h-3.5 w-3.5" />
        {query.error.message || "Failed to load Labor Law analysis"}
      </p>
    );
  }
  if (!record) {
    return <p className="text-xs text-ink-600">No statutory evaluation recorded for this case.</p>;
  }

  const openPassage = (p: SupportingPassage) => {
    const doc = toPositiveId(p.document_id);
    const quote = p.verbatim_quote ?? null;
    if (doc !== null)
      onOpenDocument(doc, { ...p, document_id: doc, quote, passage: quote, snippet: quote });
  };
  const triable = record.has_triable_fact_issue;
  const crossRefs = Array.isArray(record.cross_references) ? record.cross_references : [];
  return (
    <div className="flex flex-col gap-3">
      <div>
        <h3 className="font-display text-sm font-semibold text-ink-900">
          M5 Legal Facts-to-Law Engine
        </h3>
        <p className="text-xs text-ink-500">
          {venueName || record.benchmark_venue || "Venue-aware Analysis"}
        </p>
      </div>
      {record.record_status_summary ? (
        <p
          data-tone={triable === true ? "amber" : triable === false ? "green" : "neutral"}
          className={`rounded-md px-3 py-2 text-xs ${
            triable === true
              ? "bg-partial/10 text-partial"
              : triable === false
                ? "bg-granted/10 text-granted"
                : "bg-bg-tint text-ink-700"
          }`}
        >
          {`Record Status: ${record.record_status_summary}`}
        </p>
      ) : null}
      <ul className="flex flex-col divide-y divide-hairline-pane rounded-lg border border-hairline-pane">
        {LABOR_LAW_SECTIONS.map((section, index) => {
          const result = record.element_breakdown?.[section.key];
          const expanded = open === section.key;
          const panelId = `${panelBase}-${index}`;
          const toggle = () => setOpen(expanded ? null : section.key);
          return (
            <li key={section.key}>
              <div
                role="button"
                tabIndex={0}
                aria-expanded={expanded}
                aria-controls={panelId}
                onClick={toggle}
                onKeyDown={activate(toggle)}
                className="flex cursor-pointer items-start gap-2 p-3 hover:bg-bg-hover"
              >
                {expanded ? (
                  <ChevronDown aria-hidden="true" className="mt-0.5 h-3.5 w-3.5 shrink-0" />
                ) : (
                  <ChevronRight aria-hidden="true" className="mt-0.5 h-3.5 w-3.5 shrink-0" />
                )}
                <div className="min-w-0 flex-1">
                  <p className="text-xs font-semibold text-ink-900">{section.label}</p>
                  <p className="text-[11px] text-ink-500">{section.subtitle}</p>
                </div>
                <Badge state={result?.evidence_state} />
              </div>
              {expanded ? (
                <div id={panelId}>
                  {result ? <SectionBody result={result} onOpen={openPassage} /> : null}
                </div>
              ) : null}
            </li>
          );
        })}
      </ul>
      {crossRefs.length > 0 ? (
        <div className="text-xs">
          <p className="mb-1 font-semibold text-ink-900">Companion Cross-References</p>
          <ul className="flex flex-col gap-1">
            {crossRefs.map((ref, i) => (
              <li key={i}>
                <span className="font-medium text-ink-900">{ref.topic}</span>
                {ref.details ? <span className="text-ink-600">{` — ${ref.details}`}</span> : null}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
