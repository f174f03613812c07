import { ArrowUpRight, Check, ShieldCheck } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useIdentity } from "../identity/identityContext";
import { requestPasswordReset, signIn } from "../session/authApi";
import { saveSession } from "../session/sessionStore";
import { settings } from "../settings";
import { BrandMark } from "../frame/BrandMark";
import { BusySubmitButton, FormAlert, LabelledInput } from "./FormParts";
import { DemoCard } from "./DemoCard";
import { completeEmail, isIgnorableIdentityError } from "./emailCompletion";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Email-and-password sign-in, with Google through the identity provider when configured. */
export function SignInPage() {
  const identity = useIdentity();
  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [confirmation, setConfirmation] = useState<string | null>(null);

  const identityError = identity.error?.message;
  const shownError =
    error ?? (identityError && !isIgnorableIdentityError(identityError) ? identityError : null);

  async function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (busy || !email.trim() || !password) return;
    setBusy(true);
    setError(null);
    setConfirmation(null);
    try {
      const record = await signIn(completeEmail(email, settings.emailCompletion), password);
      saveSession(record);
    } catch (err) {
      setError(messageOf(err));
      setBusy(false);
    }
  }

  async function onForgot() {
    const typed = email.trim().toLowerCase();
    setConfirmation(null);
    if (!typed) {
      setError("Enter your work email first, then choose Forgot password.");
      return;
    }
    setError(null);
    setBusy(true);
    try {
      setConfirmation(await requestPasswordReset(typed));
    } catch (err) {
      setError(messageOf(err));
    } finally {
      setBusy(false);
    }
  }

  function onGoogle() {
    const { pathname, search, hash } = window.location;
    void identity.loginWithRedirect("google-oauth2", `${pathname}${search}${hash}`);
  }

  return (
    <div className="flex min-h-screen bg-bg text-ink-900">
      <div className="flex w-full flex-col lg:w-1/2">
        <header className="flex items-center justify-between px-6 py-5 md:px-10">
          <BrandMark />
          {settings.makerSiteUrl ? (
            <a
              href={settings.makerSiteUrl}
              target="_blank"
              rel="noreferrer"
              className="flex items-center gap-1 text-sm text-ink-600 hover:text-ink-900"
            >
              Visit the Merid website <ArrowUpRight className="h-3.5 w-3.5" />
            </a>
          ) : null}
        </header>

        <main className="flex flex-1 items-center justify-center px-6 py-8">
          <div className="w-full max-w-sm">
            <span className="inline-flex items-center gap-1.5 rounded-full bg-accent-soft px-2.5 py-1 text-[11px] font-medium text-accent">
              <ShieldCheck className="h-3.5 w-3.5" /> Secure client workspace
            </span>
            <h1 className="mt-4 font-display text-3xl font-semibold tracking-tight">
              Welcome to Merid
            </h1>
            <p className="mt-2 text-sm text-ink-600">
              Sign into your organization’s intelligence workspace.
            </p>

            {identity.enabled ? (
              <>
                <button
                  type="button"
                  onClick={onGoogle}
                  disabled={busy}
                  className="mt-6 flex w-full items-center justify-center gap-2 rounded-lg border border-hairline-input bg-paper px-3 py-2.5 text-sm font-medium text-ink-900 hover:bg-bg-hover disabled:opacity-60"
                >
                  Continue with Google
                </button>
                <div className="my-5 flex items-center gap-3 text-xs text-ink-500">
                  <span className="h-px flex-1 bg-bg-hover" />
                  or
                  <span className="h-px flex-1 bg-bg-hover" />
                </div>
              </>
            ) : (
              <div className="mt-6" />
            )}

            <form onSubmit={onSubmit} className="space-y-4" noValidate>
              <LabelledInput
                label="Work email"
                type="email"
                name="email"
                autoComplete="email"
                required
                placeholder="you@firm.com"
                value={email}
                disabled={busy}
                onChange={(e) => setEmail(e.target.value)}
              />
              <LabelledInput
                label="Password"
                type="password"
                name="password"
                autoComplete="current-password"
                required
                placeholder="••••••••"
                value={password}
                disabled={busy}
                onChange={(e) => setPassword(e.target.value)}
              />

              {shownError ? <FormAlert>{shownError}</FormAlert> : null}
              {confirmation ? (
                <p
                  role="status"
                  className="rounded-lg bg-accent-faint px-3 py-2 text-sm text-ink-800"
                >
                  {confirmation}
                </p>
              ) : null}

              <BusySubmitButton busy={busy}>Sign in</BusySubmitButton>
              <button
                type="button"
                onClick={() => void onForgot()}
                disabled={busy}
                className="w-full text-center text-sm text-ink-600 hover:text-ink-900 disabled:opacity-60"
              >
                Forgot password?
              </button>
            </form>

            <p className="mt-6 text-xs leading-relaxed text-ink-500">
              Access is invitation-only. Use the email approved by your organization or contact your
              Merid administrator.
            </p>
            <ul className="mt-3 flex flex-wrap gap-x-4 gap-y-1 text-xs text-ink-600">
              <li className="flex items-center gap-1">
                <Check aria-hidden="true" className="h-3.5 w-3.5 text-granted" />{" "}
                Organization-scoped access
              </li>
              {settings.identityProvider ? (
                <li className="flex items-center gap-1">
                  <Check aria-hidden="true" className="h-3.5 w-3.5 text-granted" /> Auth0 secured
                </li>
              ) : null}
            </ul>
          </div>
        </main>

        <footer className="flex items-center justify-between px-6 py-4 text-[11px] text-ink-500 md:px-10">
          <span className="font-brand text-ink-700">Merid</span>
          <span>Authorized access only</span>
        </footer>
      </div>

      <aside className="hidden w-1/2 flex-col items-center justify-center gap-8 bg-bg-tint bg-texture px-12 lg:flex">
        <div className="max-w-md">
          <p className="text-[11px] font-medium tracking-[0.14em] text-accent uppercase">
            Purpose-built for Scaffold Law defense
          </p>
          <p className="mt-3 font-display text-2xl leading-snug font-semibold text-ink-900">
            One body of law. The entire defense intelligence record.
          </p>
        </div>
        <DemoCard />
      </aside>
    </div>
  );
}
