import { OFFLINE_UNAVAILABLE_TEXT, useUnavailableOffline } from "@/core/frame/offline";
import { useCoverages } from "@/cases/workspace/api/coverages";
import { coverageCard } from "@/cases/workspace/utils/coverage";

/** The insurance coverage records of the case, one card each. */
export function CoverageTab({ caseId }: { caseId: number }) {
  const read = useCoverages(caseId);
  const offline = useUnavailableOffline(read);
  const { data } = read;
  if (offline) {
    return (
      <div role="status" className="rounded-xl border border-paper-border bg-paper p-6 text-center">
        <p className="font-display font-semibold text-ink-900">Coverage</p>
        <p className="mt-1 text-sm text-ink-600">{OFFLINE_UNAVAILABLE_TEXT}</p>
      </div>
    );
  }
  if (!data || data.length === 0) {
    return (
      <div className="rounded-xl border border-paper-border bg-paper p-6 text-center">
        <p className="font-display font-semibold text-ink-900">Coverage not populated yet</p>
        <p className="mt-1 text-sm text-ink-600">
          No policies, carriers, or tender status have been recorded for this case.
        </p>
      </div>
    );
  }
  return (
    <div className="grid grid-cols-1 gap-4 lg:grid-cols-2">
      {data.map((record, i) => {
        const card = coverageCard(record);
        return (
          <section
            key={record.id ?? `c${i}`}
            className="rounded-xl border border-paper-border bg-paper p-4 shadow-sm"
          >
            <header className="mb-3 flex items-baseline justify-between gap-2">
              <h2 className="font-display font-semibold text-ink-900">{card.title}</h2>
              {card.policyNumber ? (
                <span className="font-mono text-xs text-ink-500">{card.policyNumber}</span>
              ) : null}
            </header>
            <dl className="grid grid-cols-[auto_1fr] gap-x-4 gap-y-1 text-sm">
              {card.fields.map((f) => (
                <div key={f.label} className="contents">
                  <dt className="text-ink-500">{f.label}</dt>
                  <dd className="text-ink-900">{f.value}</dd>
                </div>
              ))}
            </dl>
          </section>
        );
      })}
    </div>
  );
}
