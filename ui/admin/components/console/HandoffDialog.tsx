import { toast } from "sonner";
import type { AccountSetup } from "../../api/users";
import { handoffText, wasSent } from "../../utils/accessRules";
import { copyText } from "../../utils/copyText";
import { BUTTON, PRIMARY } from "./Section";

export interface Handoff {
  email: string;
  setup: AccountSetup;
}

/** The account hand-off: what to send the new user when the e-mail may not have arrived. */
export function HandoffDialog({ handoff, onClose }: { handoff: Handoff; onClose: () => void }) {
  const origin = typeof window === "undefined" ? "" : window.location.origin;
  const text = handoffText(handoff.email, handoff.setup, origin);
  const link = handoff.setup.url || origin;
  const copy = async (value: string, what: string, done: string) => {
    if (await copyText(value)) toast.success(done);
    else toast.error(`Could not copy ${what}`);
  };
  return (
    <div className="fixed inset-0 z-40 flex items-center justify-center bg-black/40 p-4">
      <div
        role="dialog"
        aria-modal="true"
        aria-labelledby="handoff-title"
        className="flex w-full max-w-lg flex-col gap-3 rounded-xl border border-paper-border bg-paper p-5 shadow-xl"
      >
        <div className="flex items-center justify-between">
          <h3 id="handoff-title" className="font-display text-lg font-semibold text-ink-900">
            Account Handoff Ready
          </h3>
          <button type="button" aria-label="Close" className={BUTTON} onClick={onClose}>
            ✕
          </button>
        </div>
        <p className="text-sm text-ink-700">
          Account for {handoff.email} is ready.
          {wasSent(handoff.setup)
            ? " The setup email was sent; you can also copy the handoff below."
            : " Email was not confirmed as sent, so copy the handoff below."}
        </p>
        <textarea
          readOnly
          aria-label="Account handoff"
          value={text}
          rows={7}
          className="rounded-md border border-hairline-input bg-bg-muted p-2 font-mono text-xs text-ink-900"
        />
        <div className="flex flex-wrap justify-end gap-2">
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(text, "Welcome email", "Welcome email copied to clipboard!")}
          >
            Copy Account Email
          </button>
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(link, "Login link", "Login link copied to clipboard!")}
          >
            Copy Link
          </button>
          <button type="button" className={PRIMARY} onClick={onClose}>
            Done
          </button>
        </div>
      </div>
    </div>
  );
}
