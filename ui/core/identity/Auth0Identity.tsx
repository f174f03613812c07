import { Auth0Provider, useAuth0, type AppState } from "@auth0/auth0-react";
import { useCallback, useMemo, type ReactNode } from "react";
import { useNavigate } from "react-router";
import type { IdentityProviderSettings } from "../settings";
import { IdentityContext, type Identity } from "./identityContext";

function Auth0Adapter({ audience, children }: { audience: string; children: ReactNode }) {
  const auth0 = useAuth0();
  const { getAccessTokenSilently, loginWithRedirect, logout } = auth0;

  const getAccessToken = useCallback(async (): Promise<string | null> => {
    try {
      return (await getAccessTokenSilently({ authorizationParams: { audience } })) ?? null;
    } catch {
      try {
        return (await getAccessTokenSilently()) ?? null;
      } catch {
        return null;
      }
    }
  }, [audience, getAccessTokenSilently]);

  const identity = useMemo<Identity>(
    () => ({
      enabled: true,
      isLoading: auth0.isLoading,
      isAuthenticated: auth0.isAuthenticated,
      user: auth0.user,
      error: auth0.error,
      loginWithRedirect: (connection, returnTo) =>
        loginWithRedirect({ authorizationParams: { connection }, appState: { returnTo } }),
      logout: (returnTo) => void logout({ logoutParams: { returnTo } }),
      getAccessToken,
    }),
    [
      auth0.isLoading,
      auth0.isAuthenticated,
      auth0.user,
      auth0.error,
      loginWithRedirect,
      logout,
      getAccessToken,
    ],
  );
  return <IdentityContext.Provider value={identity}>{children}</IdentityContext.Provider>;
}

/** Auth0 client with refresh tokens and a local-storage cache, redirecting back to this origin. */
export function Auth0Identity({
  config,
  children,
}: {
  config: IdentityProviderSettings;
  children: ReactNode;
}) {
  const navigate = useNavigate();
  const onRedirectCallback = useCallback(
    (appState?: AppState) => {
      const place =
        typeof appState?.returnTo === "string" ? appState.returnTo : window.location.pathname;
      navigate(place, { replace: true });
    },
    [navigate],
  );
  return (
    <Auth0Provider
      domain={config.domain}
      clientId={config.clientId}
      useRefreshTokens
      cacheLocation="localstorage"
      authorizationParams={{
        redirect_uri: window.location.origin,
        ...(config.audience ? { audience: config.audience } : {}),
      }}
      onRedirectCallback={onRedirectCallback}
    >
      <Auth0Adapter audience={config.audience}>{children}</Auth0Adapter>
    </Auth0Provider>
  );
}
