import {
  authorityCite,
  factCitation,
  factSourceLabel,
  rationaleText,
  type ApplicationSnapshot,
  type SnapshotEdge,
} from "@/cases/workspace/utils/snapshot";

/** One application of a proposition: the sealed fact behind it, its authorities and rationale. */
export function SnapshotEdgeEntry({
  edge,
  snapshot,
  onOpenSource,
}: {
  edge: SnapshotEdge;
  snapshot: ApplicationSnapshot;
  onOpenSource: (documentId: number, citation: unknown) => void;
}) {
  const facts = snapshot.source_index?.facts ?? {};
  const authorities = snapshot.source_index?.authorities ?? {};
  const fact = edge.fact_ref ? facts[edge.fact_ref] : undefined;
  const source = fact ? factSourceLabel(fact) : null;
  const triple =
    fact && (fact.subject || fact.predicate)
      ? [fact.subject, fact.predicate, fact.object_text].filter(Boolean).join(" ")
      : null;
  const refs = Array.isArray(edge.authority_refs) ? edge.authority_refs : [];
  const rationale = rationaleText(edge.rationale);
  return (
    <li className="rounded-md border border-hairline-pane bg-bg p-2.5 text-xs text-ink-700">
      <p className="font-medium text-ink-900">{edge.proposition}</p>
      {fact ? (
        <div className="mt-1 flex flex-col gap-0.5">
          {fact.verbatim_quote ? <p className="italic">{`“${fact.verbatim_quote}”`}</p> : null}
          {triple ? <p className="text-ink-600">{triple}</p> : null}
          {fact.review_state ? (
            <p className="text-ink-500">{`fact: ${fact.review_state}`}</p>
          ) : null}
          {source ? (
            <button
              type="button"
              onClick={() => {
                const citation = factCitation(fact);
                if (citation.document_id !== null) onOpenSource(citation.document_id, citation);
              }}
              className="self-start rounded border border-accent-soft-border bg-accent-wash px-1.5 font-mono text-[11px] text-accent hover:bg-accent-soft"
            >
              {source}
            </button>
          ) : (
            <p className="text-ink-500">source recorded, not resolvable</p>
          )}
        </div>
      ) : (
        <p className="mt-1 text-partial">{`Sealed fact reference ${edge.fact_ref ?? ""} is not present in the source index.`}</p>
      )}
      <p className="mt-1 flex flex-wrap items-center gap-1.5 text-ink-500">
        {edge.direction ? <span>{edge.direction}</span> : null}
        {typeof edge.confidence === "number" ? (
          <span>{`confidence ${Math.round(edge.confidence * 100)}%`}</span>
        ) : null}
        {refs.map((ref) => (
          <span key={ref} className="rounded bg-bg-tint px-1.5 py-0.5 text-[11px] text-ink-700">
            {authorityCite(ref, authorities[ref])}
          </span>
        ))}
      </p>
      {rationale ? <p className="mt-1 text-ink-600">{rationale}</p> : null}
    </li>
  );
}
