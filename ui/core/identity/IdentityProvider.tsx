import { lazy, Suspense, type ReactNode } from "react";
import { installAuthFetch } from "../session/authFetch";
import { setIdentityTokenSource } from "../session/bearer";
import { settings } from "../settings";

// The Auth0 SDK is its own code unit, fetched only by builds that configure it.
const Auth0Identity = lazy(() =>
  import("./Auth0Identity").then((m) => ({ default: m.Auth0Identity })),
);
import { useIdentity } from "./identityContext";

/**
 * Installs the network wrapper and keeps the identity provider's token source registered exactly
 * while the provider reports an authenticated user.
 */
export function TokenBridge({ children }: { children: ReactNode }) {
  installAuthFetch();
  const { isAuthenticated, getAccessToken } = useIdentity();
  // Idempotent, so it runs on every render rather than after commit: a call made by a child's
  // first effect already sees the provider's token.
  setIdentityTokenSource(isAuthenticated ? getAccessToken : null);
  return <>{children}</>;
}

/** The identity provider (Auth0 when configured) with its token bridge around the gate. */
export function IdentityProvider({ children }: { children: ReactNode }) {
  const config = settings.identityProvider;
  const bridged = <TokenBridge>{children}</TokenBridge>;
  // Without settings the context keeps its default: the provider is off.
  if (!config) return bridged;
  return (
    <Suspense fallback={null}>
      <Auth0Identity config={config}>{bridged}</Auth0Identity>
    </Suspense>
  );
}
