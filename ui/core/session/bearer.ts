import { getBackendToken } from "./backendToken";

/** Gives an identity-provider access token, or null. */
export type TokenSource = () => Promise<string | null>;

let identityTokenSource: TokenSource | null = null;

/** Registers (or, with null, unregisters) the identity provider's token source. */
export function setIdentityTokenSource(source: TokenSource | null): void {
  identityTokenSource = source;
}

/**
 * The bearer token for backend calls: the backend session's token when there is one, else the
 * identity provider's; null when neither gives one. Never rejects.
 */
export async function getBearerToken(): Promise<string | null> {
  try {
    const backend = await getBackendToken();
    if (backend) return backend;
  } catch {
    // fall through to the identity provider
  }
  const source = identityTokenSource;
  if (!source) return null;
  try {
    return (await source()) ?? null;
  } catch {
    return null;
  }
}
