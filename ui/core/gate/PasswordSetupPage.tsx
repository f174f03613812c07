import { Check, Loader2 } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { Link, useLocation } from "react-router";
import { PALETTE } from "../palette/palette";
import { useSetPassword, useSetupLink } from "../session/authApi";
import { BrandMark } from "../frame/BrandMark";
import { BusySubmitButton, FormAlert, LabelledInput } from "./FormParts";
import { passwordProblem, toggleColor } from "./setupRules";

const COMPLETE_PATH = "/account/setup/complete";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function Shell({ children }: { children: ReactNode }) {
  return (
    <div className="flex min-h-screen flex-col bg-bg text-ink-900">
      <header className="px-6 py-5 md:px-10">
        <BrandMark />
      </header>
      <main className="flex flex-1 items-start justify-center px-6 py-10">
        <div className="w-full max-w-md">{children}</div>
      </main>
    </div>
  );
}

function BackToSignIn({ label = "Return to sign in" }: { label?: string }) {
  return (
    <Link
      to="/"
      className="mt-4 inline-block text-sm font-medium text-accent hover:text-accent-hover"
    >
      {label}
    </Link>
  );
}

/** Sets a password from an e-mailed set-up link (`?token=`), for invitations and resets. */
export function PasswordSetupPage() {
  const { search } = useLocation();
  const [token] = useState(() => new URLSearchParams(search).get("token") ?? "");
  const verified = useSetupLink(token);
  const save = useSetPassword();
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [color, setColor] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState(false);

  if (!token) {
    return (
      <Shell>
        <FormAlert>This setup link is missing its secure token.</FormAlert>
        <BackToSignIn />
      </Shell>
    );
  }
  if (verified.isPending) {
    return (
      <Shell>
        <p role="status" className="flex items-center gap-2 text-sm text-ink-600">
          <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" /> Checking your secure link…
        </p>
      </Shell>
    );
  }
  const link = verified.data;
  if (verified.isError || !link) {
    return (
      <Shell>
        <FormAlert>{verified.isError ? messageOf(verified.error) : null}</FormAlert>
        <BackToSignIn />
      </Shell>
    );
  }
  if (done) {
    return (
      <Shell>
        <h1 className="font-display text-2xl font-semibold">Password ready</h1>
        <p className="mt-2 text-sm text-ink-600">
          Your password has been saved and the one-time link is now closed.
        </p>
        <BackToSignIn label="Continue to sign in" />
      </Shell>
    );
  }

  const invite = link.purpose === "invite";

  async function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (save.isPending) return;
    const problem = passwordProblem(password, confirmation);
    if (problem) {
      setError(problem);
      return;
    }
    setError(null);
    try {
      await save.mutateAsync({ token, password, color: invite ? color : null });
      window.history.replaceState(window.history.state, "", COMPLETE_PATH);
      setDone(true);
    } catch (err) {
      setError(messageOf(err));
    }
  }

  return (
    <Shell>
      <h1 className="font-display text-2xl font-semibold">
        {invite ? "Finish your account" : "Choose a new password"}
      </h1>
      <p className="mt-2 text-sm text-ink-600">
        Setting a password for {link.email}. Use at least 12 characters.
      </p>
      <form onSubmit={onSubmit} className="mt-6 space-y-4" noValidate>
        <LabelledInput
          label="New password"
          type="password"
          autoComplete="new-password"
          value={password}
          onChange={(e) => setPassword(e.target.value)}
        />
        <LabelledInput
          label="Confirm password"
          type="password"
          autoComplete="new-password"
          value={confirmation}
          onChange={(e) => setConfirmation(e.target.value)}
        />
        {invite ? (
          <fieldset>
            <legend className="text-xs font-medium text-ink-700">Pick your color</legend>
            <p className="mt-1 text-xs text-ink-500">
              Everything you add to a case file is signed in your color, so the team can see your
              work at a glance.
            </p>
            <div
              role="radiogroup"
              aria-label="Pick your color"
              className="mt-3 grid grid-cols-10 gap-2"
            >
              {PALETTE.map((swatch) => {
                const checked = color === swatch.slug;
                return (
                  <button
                    key={swatch.slug}
                    type="button"
                    role="radio"
                    aria-checked={checked}
                    aria-label={swatch.name}
                    title={swatch.name}
                    onClick={() => setColor((current) => toggleColor(current, swatch.slug))}
                    className={`flex h-7 w-7 items-center justify-center rounded-full ${
                      checked ? "ring-2 ring-ink-900 ring-offset-2 ring-offset-bg" : ""
                    }`}
                    style={{ backgroundColor: swatch.hex }}
                  >
                    {checked ? <Check aria-hidden="true" className="h-4 w-4 text-white" /> : null}
                  </button>
                );
              })}
            </div>
          </fieldset>
        ) : null}
        {error ? <FormAlert>{error}</FormAlert> : null}
        <BusySubmitButton busy={save.isPending}>Save password</BusySubmitButton>
      </form>
    </Shell>
  );
}
