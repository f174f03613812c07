import { BRAND_INITIAL } from "../palette/palette";

function PulsingMark({ size = "h-10 w-10 text-lg" }: { size?: string }) {
  return (
    <span
      aria-hidden="true"
      className={`font-brand inline-flex animate-pulse items-center justify-center rounded-lg bg-ink-900 text-ink-fill-foreground ${size}`}
    >
      {BRAND_INITIAL.toLowerCase()}
    </span>
  );
}

/** Full-area loading state: the pulsing brand initial over a caption. */
export function FullLoading({ caption = "Loading…" }: { caption?: string }) {
  return (
    <div
      role="status"
      className="flex h-full min-h-[50vh] flex-col items-center justify-center gap-3"
    >
      <PulsingMark />
      <p className="text-sm text-ink-500">{caption}</p>
    </div>
  );
}

/** One pulsing bar of the given size. */
export function SkeletonBlock({ className = "h-4 w-full" }: { className?: string }) {
  return <div aria-hidden="true" className={`animate-pulse rounded bg-bg-hover ${className}`} />;
}

/** A header bar and `rows` row bars, announced with `label`. */
export function ListSkeleton({ rows = 8, label = "Loading…" }: { rows?: number; label?: string }) {
  return (
    <div role="status" aria-label={label} className="flex flex-col gap-2 p-4">
      <span className="sr-only">{label}</span>
      <SkeletonBlock className="mb-2 h-6 w-1/3" />
      {Array.from({ length: rows }, (_, i) => (
        <SkeletonBlock key={i} className="h-9 w-full" />
      ))}
    </div>
  );
}

/** Case page skeleton under a veil with the pulsing mark and an optional caption. */
export function CaseLoading({ caption }: { caption?: string }) {
  return (
    <div
      role="status"
      aria-label="Loading case"
      className="relative h-full min-h-[60vh] overflow-hidden"
    >
      <span className="sr-only">Loading case…</span>
      <div aria-hidden="true" className="flex flex-col gap-4 p-6">
        <SkeletonBlock className="h-8 w-2/5" />
        <SkeletonBlock className="h-4 w-1/4" />
        <div className="flex gap-3">
          {Array.from({ length: 5 }, (_, i) => (
            <SkeletonBlock key={i} className="h-8 w-24" />
          ))}
        </div>
        <div className="grid grid-cols-3 gap-4">
          <SkeletonBlock className="col-span-2 h-64" />
          <SkeletonBlock className="h-64" />
        </div>
      </div>
      <div
        aria-hidden="true"
        className="absolute inset-0 flex flex-col items-center justify-center gap-3 bg-bg/70 backdrop-blur-[1px]"
      >
        <PulsingMark />
        {caption ? (
          <p className="max-w-md text-center font-medium text-ink-800">{caption}</p>
        ) : null}
        <p className="text-sm text-ink-500">Assembling Case Intelligence…</p>
      </div>
    </div>
  );
}
