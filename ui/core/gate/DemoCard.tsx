import { CheckCircle2, Gavel, Network, Scale } from "lucide-react";

const ROWS: ReadonlyArray<[string, string]> = [
  ["Accident & equipment", "Mapped"],
  ["Project parties & contracts", "Connected"],
  ["Medical & damages", "Source-linked"],
];

/** Static, decorative card of a synthetic matter; it holds no data. */
export function DemoCard() {
  return (
    <div
      role="img"
      aria-label="Synthetic demonstration matter"
      data-testid="demo-card"
      className="w-full max-w-md rounded-2xl border border-paper-border bg-paper p-5 shadow-[0_12px_40px_-20px_rgba(0,0,0,0.35)]"
    >
      <div className="flex items-start justify-between gap-3">
        <div>
          <p className="text-[11px] font-medium tracking-[0.12em] text-ink-500 uppercase">
            Matter overview
          </p>
          <p className="mt-1 font-display text-[15px] font-semibold text-ink-900">
            Halloran v. Brightline Towers Builders, LLC
          </p>
        </div>
        <span className="shrink-0 rounded-full bg-accent-soft px-2 py-0.5 text-[11px] font-medium text-accent">
          Scaffold Law · Active
        </span>
      </div>

      <div className="mt-4 rounded-xl border border-paper-border bg-bg-muted p-4">
        <div className="flex items-center justify-between">
          <p className="flex items-center gap-2 text-sm font-semibold text-ink-900">
            <Scale className="h-4 w-4 text-accent" /> Plaintiff claim investigation
          </p>
          <span className="text-[11px] font-medium text-granted">Full claim mapped</span>
        </div>
        <p className="mt-3 text-[11px] text-ink-500">Claims alleged</p>
        <p className="text-sm font-medium text-ink-800">Labor Law § 240(1) · § 241(6)</p>
        <ul className="mt-3 space-y-1.5">
          {ROWS.map(([label, state]) => (
            <li key={label} className="flex items-center justify-between text-[13px]">
              <span className="flex items-center gap-2 text-ink-700">
                <CheckCircle2 className="h-3.5 w-3.5 text-granted" /> {label}
              </span>
              <span className="text-ink-500">{state}</span>
            </li>
          ))}
        </ul>
      </div>

      <div className="mt-3 rounded-xl border border-paper-border bg-bg-muted p-4">
        <p className="flex items-center gap-2 text-sm font-semibold text-ink-900">
          <Gavel className="h-4 w-4 text-accent" /> Full judicial intelligence silo
        </p>
        <p className="mt-1 text-[13px] text-ink-600">
          Assigned judge, motion outcomes, controlling decisions, and appellate treatment.
        </p>
        <p className="mt-2 text-[11px] font-medium text-ink-500">Cited · Source-linked</p>
      </div>

      <div className="mt-3 rounded-xl bg-[#111216] p-4 text-white ring-1 ring-white/10">
        <div className="flex items-center justify-between">
          <p className="flex items-center gap-2 text-sm font-semibold">
            <Network className="h-4 w-4 text-[#a78bfa]" /> Full defense network record
          </p>
          <span className="text-[11px] font-medium text-[#86efac]">Activated</span>
        </div>
        <p className="mt-1 text-[13px] text-white/70">
          Carriers, counsel, experts, providers, firms, and recurring participants.
        </p>
      </div>

      <p className="mt-4 text-center text-[11px] text-ink-500">Synthetic demonstration matter</p>
    </div>
  );
}
