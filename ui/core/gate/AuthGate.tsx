import { Loader2 } from "lucide-react";
import type { ReactNode } from "react";
import { useLocation } from "react-router";
import { useIdentity } from "../identity/identityContext";
import { useHasSession } from "../session/sessionStore";
import { gateDecision } from "./gateDecision";
import { PasswordSetupPage } from "./PasswordSetupPage";
import { SignInPage } from "./SignInPage";

/** Decides between the set-up page, the application (`children`), a session check and sign-in. */
export function AuthGate({ children }: { children: ReactNode }) {
  const { pathname } = useLocation();
  const hasBackendSession = useHasSession();
  const identity = useIdentity();
  const view = gateDecision({
    pathname,
    hasBackendSession,
    identityLoading: identity.isLoading,
    identityAuthenticated: identity.isAuthenticated,
  });
  switch (view) {
    case "setup":
      return <PasswordSetupPage />;
    case "app":
      return <>{children}</>;
    case "checking":
      return (
        <div
          role="status"
          className="flex min-h-screen items-center justify-center gap-2 text-sm text-ink-600"
        >
          <Loader2 aria-hidden="true" className="h-4 w-4 animate-spin" /> Checking session…
        </div>
      );
    default:
      return <SignInPage />;
  }
}
