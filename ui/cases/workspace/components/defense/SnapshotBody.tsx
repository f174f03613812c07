import { AlertTriangle, CheckCircle2 } from "lucide-react";
import type { ReactNode } from "react";
import {
  itemText,
  type ApplicationSnapshot,
  type SnapshotEdge,
} from "@/cases/workspace/utils/snapshot";
import { SnapshotEdgeEntry } from "./SnapshotEdgeEntry";
import { SnapshotLaw } from "./SnapshotLaw";

const listOf = <T,>(v: T[] | null | undefined): T[] => (Array.isArray(v) ? v : []);

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="text-xs text-ink-700">
      <h4 className="mb-1 font-semibold text-ink-900">{title}</h4>
      {children}
    </section>
  );
}

function TextList({ items }: { items: string[] }) {
  return (
    <ul className="list-disc pl-4">
      {items.map((text, i) => (
        <li key={i}>{text}</li>
      ))}
    </ul>
  );
}

const short = (value: string | null | undefined, n: number) =>
  value ? (
    <span title={value} className="font-mono">
      {`${value.slice(0, n)}…`}
    </span>
  ) : null;

/** Everything a sealed snapshot records, below its heading. */
export function SnapshotBody({
  snapshot,
  onOpenSource,
}: {
  snapshot: ApplicationSnapshot;
  onOpenSource: (documentId: number, citation: unknown) => void;
}) {
  const memo = snapshot.memo_projection ?? {};
  const edges = (title: string, list: SnapshotEdge[] | null | undefined) => {
    const items = listOf(list);
    return items.length === 0 ? null : (
      <Section title={title}>
        <ul className="flex flex-col gap-1.5">
          {items.map((edge, i) => (
            <SnapshotEdgeEntry
              key={edge.edge_id ?? i}
              edge={edge}
              snapshot={snapshot}
              onOpenSource={onOpenSource}
            />
          ))}
        </ul>
      </Section>
    );
  };
  const conflicts = listOf(memo.conflicts).map((c) => itemText(c, "description"));
  const exclusions = listOf(memo.unresolved?.review_exclusions).map(
    (e) => `${e.edge_id ?? ""} — ${e.decision ?? ""}`,
  );
  const gaps = listOf(memo.unresolved?.authority_gaps).map((g) => itemText(g, "gap_id"));
  const missing = listOf(memo.missing_facts).map((m) => itemText(m, "description", "step"));
  const validation = snapshot.citation_validation;
  const receipt = memo.source_receipt;
  const counts = validation
    ? [
        [validation.validated_edge_count, "edges"],
        [validation.validated_fact_ref_count, "fact refs"],
        [validation.validated_authority_ref_count, "authority refs"],
      ].filter(([n]) => typeof n === "number")
    : [];

  return (
    <div className="flex flex-col gap-3">
      {memo.conclusion?.statement ? (
        <Section title="Conclusion">
          <p>{memo.conclusion.statement}</p>
        </Section>
      ) : null}
      {edges("Applications", memo.applications)}
      {edges("Counterapplications", memo.counterapplications)}
      {edges("Unresolved applications", memo.unresolved?.included_edges)}
      {conflicts.length > 0 ? (
        <Section title="Conflicts">
          <TextList items={conflicts} />
        </Section>
      ) : null}
      {exclusions.length > 0 ? (
        <Section title="Review exclusions">
          <TextList items={exclusions} />
        </Section>
      ) : null}
      {gaps.length > 0 ? (
        <Section title="Authority gaps">
          <TextList items={gaps} />
        </Section>
      ) : null}
      {missing.length > 0 ? (
        <Section title="Missing facts">
          <TextList items={missing} />
        </Section>
      ) : null}
      <SnapshotLaw snapshot={snapshot} />
      {validation ? (
        <Section title="Citation verification">
          <p
            className={`flex items-center gap-1 ${validation.valid ? "text-granted" : "text-denied"}`}
          >
            {validation.valid ? (
              <CheckCircle2 aria-hidden="true" className="h-3.5 w-3.5" />
            ) : (
              <AlertTriangle aria-hidden="true" className="h-3.5 w-3.5" />
            )}
            {validation.valid ? " citations validated" : " citation validation FAILED"}
          </p>
          {counts.length > 0 ? (
            <p className="text-ink-600">{counts.map(([n, word]) => `${n} ${word}`).join(" · ")}</p>
          ) : null}
          {listOf(validation.errors).length > 0 ? (
            <TextList items={listOf(validation.errors).map((e) => itemText(e))} />
          ) : null}
        </Section>
      ) : null}
      {receipt ? (
        <Section title="Source receipt">
          <p className="flex flex-wrap gap-x-3 gap-y-0.5 text-ink-600">
            <span>scope {short(receipt.scope_digest, 23)}</span>
            <span>
              {`corpus ${receipt.corpus_version ?? ""} · `}
              {short(receipt.corpus_root, 15)}
            </span>
            <span>record {short(receipt.record_manifest_digest, 23)}</span>
            <span>snapshot {short(snapshot.snapshot_digest, 23)}</span>
          </p>
          <details className="mt-1">
            <summary className="cursor-pointer text-ink-500">Exact digests</summary>
            <dl className="mt-1 font-mono text-[11px] break-all">
              <div>{`scope: ${receipt.scope_digest ?? ""}`}</div>
              <div>{`corpus root: ${receipt.corpus_root ?? ""}`}</div>
              <div>{`record manifest: ${receipt.record_manifest_digest ?? ""}`}</div>
              <div>{`snapshot: ${snapshot.snapshot_digest ?? ""}`}</div>
            </dl>
          </details>
        </Section>
      ) : null}
    </div>
  );
}
