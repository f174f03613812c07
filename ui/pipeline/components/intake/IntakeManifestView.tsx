import { AlertTriangle, Info } from "lucide-react";
import type { ReactNode } from "react";
import type { IntakeManifest } from "../../api/intake";
import { formatByteSize } from "../../utils/intakeText";
import {
  capitalizeWords,
  complexityTone,
  plural,
  usd,
  type ScopeTone,
} from "../../utils/intakeRun";

const num = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);
const lengthOf = (v: unknown) => (Array.isArray(v) ? v.length : 0);
const nonEmpty = <T,>(v: T[] | null | undefined): v is T[] => Array.isArray(v) && v.length > 0;

const TONE_TEXT: Record<ScopeTone, string> = {
  success: "bg-granted/10 text-granted",
  warning: "bg-partial/10 text-partial",
  failure: "bg-denied-faint text-denied",
  neutral: "bg-bg-muted text-ink-700",
};

function Tile({ label, value, tone }: { label: string; value: string; tone?: ScopeTone }) {
  const valueTone =
    tone === "warning" ? "text-partial" : tone === "failure" ? "text-denied" : "text-ink-900";
  return (
    <div className="rounded-lg border border-paper-border bg-paper px-3 py-2">
      <dt className="text-xs text-ink-600">{label}</dt>
      <dd className={`font-display text-xl font-semibold tabular-nums ${valueTone}`}>{value}</dd>
    </div>
  );
}

function Badge({ tone, children }: { tone: ScopeTone; children: ReactNode }) {
  return (
    <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${TONE_TEXT[tone]}`}>
      {children}
    </span>
  );
}

function Block({ title, badge, children }: { title: string; badge: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="rounded-lg border border-paper-border p-3">
      <h3 className="mb-2 flex items-center gap-2 text-sm font-semibold text-ink-900">
        {title}
        <Badge tone="neutral">{badge}</Badge>
      </h3>
      {children}
    </section>
  );
}

function Pair({ label, value }: { label: string; value: string }) {
  return (
    <div className="flex justify-between gap-3 text-sm">
      <dt className="text-ink-600">{label}</dt>
      <dd className="font-medium text-ink-900 tabular-nums">{value}</dd>
    </div>
  );
}

function Scope({ scope }: { scope: NonNullable<IntakeManifest["scope"]> }) {
  const complexity = typeof scope.complexity === "string" ? scope.complexity : null;
  const low = scope.estimated_minutes_low;
  const high = scope.estimated_minutes_high;
  return (
    <Block title="Scope" badge="Provisional">
      <div className="flex flex-col gap-2">
        {complexity ? (
          <div>
            <Badge tone={complexityTone(complexity)}>{complexity} complexity</Badge>
          </div>
        ) : null}
        <dl className="flex flex-col gap-1">
          {num(low) && num(high) ? (
            <Pair label="Est. processing time" value={`~${low}–${high} min`} />
          ) : null}
          {num(scope.ocr_likely_docs) ? (
            <Pair label="OCR-likely" value={`${scope.ocr_likely_docs} docs`} />
          ) : null}
        </dl>
        {nonEmpty(scope.complexity_factors) ? (
          <ul className="list-disc pl-5 text-sm text-ink-700">
            {scope.complexity_factors.map((factor, i) => (
              <li key={i}>{factor}</li>
            ))}
          </ul>
        ) : null}
        {nonEmpty(scope.risk_flags) ? (
          <ul className="flex flex-col gap-1 text-sm">
            {scope.risk_flags.map((flag, i) =>
              flag.level === "warning" ? (
                <li key={i} className="flex items-start gap-1.5 text-partial">
                  <AlertTriangle aria-label="Warning" className="mt-0.5 h-4 w-4 shrink-0" />
                  {flag.message}
                </li>
              ) : (
                <li key={i} className="flex items-start gap-1.5 text-ink-700">
                  <Info aria-label="Information" className="mt-0.5 h-4 w-4 shrink-0" />
                  {flag.message}
                </li>
              ),
            )}
          </ul>
        ) : null}
      </div>
    </Block>
  );
}

function Estimate({ estimate }: { estimate: NonNullable<IntakeManifest["estimate"]> }) {
  return (
    <Block title="Estimate" badge="Internal · provisional">
      <dl className="flex flex-col gap-1">
        {num(estimate.extractable_docs) ? (
          <Pair label="Extractable docs" value={String(estimate.extractable_docs)} />
        ) : null}
        {num(estimate.internal_cost_usd) ? (
          <Pair label="Internal cost" value={usd(estimate.internal_cost_usd)} />
        ) : null}
        {num(estimate.client_price_usd) ? (
          <Pair
            label={`Client price (×${estimate.margin_multiplier ?? ""})`}
            value={usd(estimate.client_price_usd)}
          />
        ) : null}
      </dl>
      {nonEmpty(estimate.assumptions) ? (
        <details className="mt-2 text-sm text-ink-700">
          <summary className="cursor-pointer">Assumptions</summary>
          <ul className="mt-1 list-disc pl-5">
            {estimate.assumptions.map((a, i) => (
              <li key={i}>{a}</li>
            ))}
          </ul>
        </details>
      ) : null}
    </Block>
  );
}

/** The blocks of an intake manifest; each shows only when its field is present and non-empty. */
export function IntakeManifestView({ manifest }: { manifest: IntakeManifest }) {
  const unsupported = lengthOf(manifest.unsupported);
  const oversized = lengthOf(manifest.oversized);
  const duplicates = lengthOf(manifest.duplicate_candidates);
  const scope = manifest.scope && typeof manifest.scope === "object" ? manifest.scope : null;
  const estimate =
    manifest.estimate && typeof manifest.estimate === "object" ? manifest.estimate : null;
  return (
    <div className="flex flex-col gap-3">
      <dl aria-label="Folder contents" className="grid grid-cols-2 gap-2 sm:grid-cols-5">
        <Tile label="Files" value={String(manifest.file_count ?? 0)} />
        <Tile label="Total size" value={formatByteSize(manifest.total_bytes)} />
        <Tile label="Extractable" value={String(manifest.supported_count ?? 0)} />
        <Tile
          label="Unsupported"
          value={String(unsupported)}
          tone={unsupported > 0 ? "warning" : undefined}
        />
        <Tile
          label="Oversized"
          value={String(oversized)}
          tone={oversized > 0 ? "failure" : undefined}
        />
      </dl>
      {scope ? <Scope scope={scope} /> : null}
      {nonEmpty(manifest.by_type) ? (
        <section aria-label="Composition" className="text-sm">
          <h3 className="mb-1 font-semibold text-ink-900">Composition</h3>
          <ul className="flex flex-col gap-0.5 text-ink-700">
            {manifest.by_type.map((row, i) => {
              const count = row.count ?? 0;
              return (
                <li key={`${row.category ?? ""}-${i}`} className="flex justify-between gap-3">
                  <span>{capitalizeWords(row.category ?? "")}</span>
                  <span className="tabular-nums">
                    {count} {plural(count, "file", "files")} · {formatByteSize(row.bytes)}
                  </span>
                </li>
              );
            })}
          </ul>
        </section>
      ) : null}
      {duplicates > 0 ? (
        <div className="rounded-lg border border-partial/30 bg-partial/10 px-3 py-2 text-sm">
          <p className="font-medium text-partial">
            {duplicates} {plural(duplicates, "possible duplicate", "possible duplicates")} already
            in this case
          </p>
          <p className="text-ink-700">
            Matched by filename. Content-hash dedup still runs at ingest, so exact duplicates are
            skipped automatically.
          </p>
        </div>
      ) : null}
      {estimate ? <Estimate estimate={estimate} /> : null}
    </div>
  );
}
