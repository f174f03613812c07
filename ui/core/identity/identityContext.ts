import { createContext, useContext } from "react";

export interface IdentityUser {
  /** The provider's subject, e.g. "google-oauth2|…" for a Google sign-in. */
  sub?: string;
  name?: string;
  nickname?: string;
  email?: string;
}

/** What the application needs from the identity provider, whether or not one is configured. */
export interface Identity {
  /** Whether Google sign-in through the identity provider is offered at all. */
  enabled: boolean;
  isLoading: boolean;
  isAuthenticated: boolean;
  user: IdentityUser | undefined;
  error: Error | undefined;
  /** Redirect login through the given connection, returning to `returnTo` afterwards. */
  loginWithRedirect: (connection: string, returnTo: string) => Promise<void>;
  /** Leaves the page through the provider's logout, returning to `returnTo`. */
  logout: (returnTo: string) => void;
  /** Silent access token: with the audience, then without parameters, else null. */
  getAccessToken: () => Promise<string | null>;
}

export const DISABLED_IDENTITY: Identity = {
  enabled: false,
  isLoading: false,
  isAuthenticated: false,
  user: undefined,
  error: undefined,
  loginWithRedirect: async () => {},
  logout: (returnTo) => window.location.assign(returnTo),
  getAccessToken: async () => null,
};

export const IdentityContext = createContext<Identity>(DISABLED_IDENTITY);

export function useIdentity(): Identity {
  return useContext(IdentityContext);
}
