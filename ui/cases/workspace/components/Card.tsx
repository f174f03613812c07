import type { ReactNode } from "react";

/** A titled card of the case page; `action` sits at the title's right. */
export function Card({
  title,
  action,
  children,
  className = "",
}: {
  title: ReactNode;
  action?: ReactNode;
  children: ReactNode;
  className?: string;
}) {
  return (
    <section
      className={`rounded-xl border border-paper-border bg-paper p-4 shadow-sm ${className}`}
    >
      <header className="mb-3 flex items-center justify-between gap-3">
        <h2 className="font-display text-sm font-semibold tracking-tight text-ink-900">{title}</h2>
        {action}
      </header>
      {children}
    </section>
  );
}

export const buttonClass =
  "inline-flex items-center justify-center gap-1.5 rounded-md border border-hairline-input bg-bg px-2.5 py-1.5 text-xs font-medium text-ink-800 hover:bg-bg-hover disabled:cursor-not-allowed disabled:opacity-50";

export const primaryButtonClass =
  "inline-flex items-center justify-center gap-1.5 rounded-md bg-ink-900 px-3 py-1.5 text-xs font-semibold text-ink-fill-foreground hover:opacity-90 disabled:cursor-not-allowed disabled:opacity-50";

export const fieldClass =
  "rounded-md border border-hairline-input bg-bg-muted px-2.5 py-1.5 text-sm text-ink-900 outline-none placeholder:text-ink-slash focus:ring-2 focus:ring-accent/40";
