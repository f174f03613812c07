/** Seconds before `exp` at which a token already counts as expired. */
export const EXPIRY_MARGIN_SECONDS = 30;

/** The decoded payload of a JWT, or null when it does not decode to a JSON object. */
export function decodeJwtPayload(token: string): Record<string, unknown> | null {
  const segment = token.split(".")[1];
  if (!segment) return null;
  try {
    let base64 = segment.replace(/-/g, "+").replace(/_/g, "/");
    while (base64.length % 4 !== 0) base64 += "=";
    const binary = atob(base64);
    const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
    const payload: unknown = JSON.parse(new TextDecoder().decode(bytes));
    return payload && typeof payload === "object" && !Array.isArray(payload)
      ? (payload as Record<string, unknown>)
      : null;
  } catch {
    return null;
  }
}

/** A JWT is valid while its `exp` lies more than 30 seconds ahead of `nowMs`. */
export function isTokenValid(token: string | undefined | null, nowMs = Date.now()): boolean {
  if (!token) return false;
  const exp = decodeJwtPayload(token)?.exp;
  return typeof exp === "number" && exp > nowMs / 1000 + EXPIRY_MARGIN_SECONDS;
}
