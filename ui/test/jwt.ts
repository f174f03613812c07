function base64url(text: string): string {
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

/** An unsigned token whose payload is `payload` (signature is not checked by the client). */
export function makeJwt(payload: Record<string, unknown>): string {
  return `${base64url('{"alg":"HS256","typ":"JWT"}')}.${base64url(JSON.stringify(payload))}.sig`;
}

/** A token expiring `seconds` from `nowMs`. */
export function jwtExpiringIn(seconds: number, nowMs = Date.now()): string {
  return makeJwt({ sub: "1", exp: Math.floor(nowMs / 1000) + seconds });
}
