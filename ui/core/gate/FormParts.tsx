import { Loader2 } from "lucide-react";
import type { InputHTMLAttributes, ReactNode } from "react";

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

const inputClass =
  "w-full rounded-lg border border-hairline-input bg-bg-muted px-3 py-2.5 text-sm text-ink-900 outline-none placeholder:text-ink-slash focus:ring-2 focus:ring-accent/40 disabled:opacity-60";

/** A labelled text input of the gate's forms; every other attribute goes to the input. */
export function LabelledInput({
  label,
  ...inputProps
}: { label: string } & InputHTMLAttributes<HTMLInputElement>) {
  return (
    <label className="block">
      <span className="mb-1.5 block text-xs font-medium text-ink-700">{label}</span>
      <input {...inputProps} className={inputClass} />
    </label>
  );
}
