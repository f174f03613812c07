import { http, HttpResponse } from "msw";
import type { MeRecord } from "../core/session/me";
import { jwtExpiringIn } from "./jwt";

export function meRecord(
  overrides: Partial<Omit<MeRecord, "role">> & { role?: string | null } = {},
) {
  return {
    id: "17",
    role: "attorney",
    full_name: "Dana Whitfield",
    email: "dana.whitfield@firm.test",
    color: "teal",
    org_id: 1,
    google_login: false,
    password_login: true,
    ...overrides,
  };
}

/** Handlers of a signed-in backend: me record, empty preferences, accepted telemetry. */
export function signedInBackend(me: ReturnType<typeof meRecord> | number = meRecord()) {
  return [
    http.get("*/api/auth/me", () =>
      typeof me === "number"
        ? HttpResponse.json({ detail: "Auth failed" }, { status: me })
        : HttpResponse.json(me),
    ),
    http.get("*/api/me/prefs", () => HttpResponse.json({})),
    http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
  ];
}

/** A stored backend session whose access token is valid for ten minutes. */
export function storedSession(extra: Record<string, unknown> = {}) {
  return {
    access_token: jwtExpiringIn(600),
    refresh_token: "refresh-1",
    token_type: "bearer",
    ...extra,
  };
}
