import { useId, type ReactNode } from "react";

export const BUTTON =
  "inline-flex items-center gap-1.5 rounded-md border border-paper-border-strong px-2.5 py-1 text-sm font-medium text-ink-800 hover:bg-bg-hover disabled:opacity-60";
export const PRIMARY =
  "inline-flex items-center gap-1.5 rounded-md bg-ink-900 px-2.5 py-1 text-sm font-medium text-ink-fill-foreground hover:opacity-90 disabled:opacity-60";

/** A button armed for a destructive second click. */
export const ARMED =
  "inline-flex items-center gap-1.5 rounded-md border border-denied px-2.5 py-1 text-sm font-medium text-denied hover:bg-denied/10 disabled:opacity-60";
export const INPUT =
  "rounded-md border border-hairline-input bg-bg px-2 py-1 text-sm text-ink-900 placeholder:text-ink-500 disabled:opacity-60";

/** The number beside a section's title. */
export function CountBadge({ n }: { n: number }) {
  return (
    <span className="rounded-full bg-bg-muted px-2 text-xs font-medium text-ink-700">{n}</span>
  );
}

/** One section of the admin console: a titled card. */
export function Section({
  title,
  aside,
  children,
  id,
}: {
  title: ReactNode;
  aside?: ReactNode;
  children: ReactNode;
  id?: string;
}) {
  const titleId = useId();
  return (
    <section
      id={id}
      aria-labelledby={titleId}
      className="flex flex-col gap-3 rounded-xl border border-paper-border bg-paper p-5"
    >
      <div className="flex flex-wrap items-center gap-3">
        <h2 id={titleId} className="font-display text-lg font-semibold text-ink-900">
          {title}
        </h2>
        {aside}
      </div>
      {children}
    </section>
  );
}

/** A section's load failure with its message and a Retry action. */
export function LoadFailure({ text, onRetry }: { text: string; onRetry: () => void }) {
  return (
    <div role="alert" className="flex flex-wrap items-center gap-2 text-sm text-denied">
      <span>{text}</span>
      <button type="button" className={BUTTON} onClick={onRetry}>
        Retry
      </button>
    </div>
  );
}
