import { Loader2 } from "lucide-react";
import type { ReactNode } from "react";

/** The error box of the gate's forms. */
export function FormAlert({ children }: { children: ReactNode }) {
  return (
    <p role="alert" className="rounded-lg bg-denied-faint px-3 py-2 text-sm text-denied">
      {children}
    </p>
  );
}

/** The primary submit button: disabled with a spinner while its request runs. */
export function BusySubmitButton({ busy, children }: { busy: boolean; children: ReactNode }) {
  return (
    <button
      type="submit"
      disabled={busy}
      className="flex w-full items-center justify-center gap-2 rounded-lg bg-ink-900 px-3 py-2.5 text-sm font-semibold text-ink-fill-foreground hover:opacity-90 disabled:opacity-60"
    >
      {busy ? <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" /> : null}
      {children}
    </button>
  );
}
