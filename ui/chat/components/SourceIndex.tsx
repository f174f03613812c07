import { ExhibitToggle } from "@/core/exhibits/ExhibitToggle";
import { useEffect, useMemo, useRef, useState } from "react";
import {
  assertionText,
  citationConfidence,
  citationKey,
  collapseWhitespace,
  extractionRefs,
  formatPercent,
  locatorText,
  needsReview,
  summarizeCitations,
  traceDescription,
  traceLabel,
  traceStrength,
  type CitationRecord,
} from "../utils/evidenceTrace";
import { passageQuality } from "../utils/passageQuality";
import { citationDetails, distinctCitations, groupSources } from "../utils/sourceIndex";
import { documentTypeLabel } from "../utils/taxonomy";
import type { DocClick } from "./AnswerBody";

interface SourceIndexProps {
  citations: readonly CitationRecord[] | null | undefined;
  onDocClick?: DocClick;
  initiallyOpen?: boolean;
  focusedKey?: string | null;
  caseId?: number | string | null;
}

const numericId = (id: unknown): number | null => {
  const n = typeof id === "number" ? id : Number(id);
  return Number.isSafeInteger(n) && n > 0 ? n : null;
};

const documentName = (c: CitationRecord) =>
  c.filename && c.filename !== "unnamed" ? c.filename : `Document #${c.document_id}`;

function rowTone(c: CitationRecord): string {
  if (needsReview(c)) return "border-l-partial";
  const strength = traceStrength(c);
  if (strength === "strong") return "border-l-granted";
  if (strength === "repaired") return "border-l-ink-500";
  return "border-l-hairline-row";
}

function FocusedDetail({ citation }: { citation: CitationRecord }) {
  const claim = collapseWhitespace(assertionText(citation));
  const passage = citation.quote || citation.snippet || citation.excerpt || "";
  const verdict = passage ? passageQuality(passage) : "too short";
  return (
    <div className="mt-1 space-y-1 text-[11px] text-ink-600">
      <p>
        <span className="font-semibold">{claim ? "Checked claim:" : "Claim not shown:"}</span>{" "}
        {claim || "No claim text captured for this source."}
      </p>
      <p>{traceDescription(citation)}</p>
      {verdict === "" ? (
        <p className="italic text-ink-800">{`“${collapseWhitespace(passage)}”`}</p>
      ) : null}
      {verdict === "noisy OCR" || verdict === "email header/routing text" ? (
        <p>{`Passage preview hidden: ${verdict}; open the source to verify the locator.`}</p>
      ) : null}
    </div>
  );
}

/** The answer's sources grouped by document, with how well each passage is located. */
export function SourceIndex({
  citations,
  onDocClick,
  initiallyOpen = true,
  focusedKey,
  caseId,
}: SourceIndexProps) {
  const distinct = useMemo(() => distinctCitations(citations), [citations]);
  const [open, setOpen] = useState(initiallyOpen);
  const [reviewOnly, setReviewOnly] = useState(false);
  const [picked, setPicked] = useState<string | null>(null);
  const rowRefs = useRef(new Map<string, HTMLElement>());

  useEffect(() => {
    if (!focusedKey) return;
    setOpen(true);
    setReviewOnly(false);
    setPicked(focusedKey);
    const frame = requestAnimationFrame(() =>
      rowRefs.current.get(focusedKey)?.scrollIntoView?.({ block: "nearest" }),
    );
    return () => cancelAnimationFrame(frame);
  }, [focusedKey]);

  const groups = useMemo(() => groupSources(distinct, reviewOnly), [distinct, reviewOnly]);
  const summary = useMemo(() => summarizeCitations(distinct), [distinct]);
  if (distinct.length === 0) return null;

  const visible = groups.flatMap((g) => g.citations.map(citationKey));
  const pickedVisible = picked && visible.includes(picked) ? picked : null;
  const focus = focusedKey || pickedVisible || visible[0] || "";

  let header = `Source Index · ${distinct.length} · `;
  header +=
    summary.sourceLocated === summary.total
      ? "all located"
      : `${summary.sourceLocated}/${summary.total} located`;
  if (summary.exact) header += ` · ${summary.exact} direct`;
  if (summary.repaired) header += ` · ${summary.repaired} nearest`;

  const openCitation = (c: CitationRecord) => {
    setPicked(citationKey(c));
    onDocClick?.(c.document_id as number | string, c);
  };

  return (
    <section
      aria-label="Source Index"
      className="border-t border-hairline-pane bg-paper-muted px-3 py-2 text-xs"
    >
      <div className="flex items-center justify-between gap-2">
        <button
          type="button"
          aria-expanded={open}
          className="font-semibold text-ink-800"
          onClick={() => setOpen((v) => !v)}
        >
          {header}
        </button>
        {summary.needsReview > 0 ? (
          <button
            type="button"
            aria-pressed={reviewOnly}
            className={`rounded px-1.5 py-0.5 text-[11px] ${reviewOnly ? "bg-partial text-ink-900" : "text-partial"}`}
            onClick={() => {
              setReviewOnly((v) => !v);
              setOpen(true);
            }}
          >
            {`${summary.needsReview} need review`}
          </button>
        ) : null}
      </div>
      {open ? (
        <ul className="mt-2 max-h-72 space-y-2 overflow-y-auto">
          {groups.map((group) => {
            const first = group.citations[0];
            const meta = [`#${group.documentId}`];
            if (first.document_type) meta.push(documentTypeLabel(first.document_type));
            if (first.document_date) meta.push(first.document_date);
            return (
              <li key={group.documentId}>
                <button
                  type="button"
                  className="text-left font-medium text-ink-900 hover:underline"
                  onClick={() => openCitation(first)}
                >
                  {documentName(first)}{" "}
                  <span className="font-normal text-ink-500">{meta.join(" · ")}</span>
                </button>
                {caseId !== null && caseId !== undefined && caseId !== "" ? (
                  <ExhibitToggle caseId={caseId} documentId={numericId(group.documentId)} />
                ) : null}
                <ul className="mt-1 space-y-1">
                  {group.citations.map((c) => {
                    const key = citationKey(c);
                    const details = citationDetails(
                      c,
                      formatPercent(citationConfidence(c)),
                      locatorText(c),
                      extractionRefs(c).length,
                    );
                    return (
                      <li
                        key={key}
                        ref={(el) => {
                          if (el) rowRefs.current.set(key, el);
                          else rowRefs.current.delete(key);
                        }}
                        data-focused={key === focus || undefined}
                        className={`border-l-2 pl-2 ${rowTone(c)}`}
                      >
                        <button
                          type="button"
                          title={`Open ${documentName(c)}`}
                          className="text-left text-ink-700 hover:underline"
                          onClick={() => openCitation(c)}
                        >
                          <span className="font-medium">{traceLabel(c)}</span>
                          {details.length > 0 ? ` · ${details.join(" · ")}` : ""}
                        </button>
                        {key === focus ? <FocusedDetail citation={c} /> : null}
                      </li>
                    );
                  })}
                </ul>
              </li>
            );
          })}
        </ul>
      ) : null}
    </section>
  );
}
