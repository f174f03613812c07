import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { jwtExpiringIn } from "@/test/jwt";
import { server } from "@/test/server";
import { attachBearer, installAuthFetch, isBackendApiUrl } from "./authFetch";
import { setIdentityTokenSource } from "./bearer";
import { saveSession } from "./sessionStore";

const BASE = "https://api.merid.test";
const ORIGIN = "https://app.merid.test";

describe("isBackendApiUrl", () => {
  it.each([
    ["/api/cases", true],
    ["/api/auth/me", true],
    [`${BASE}/api/cases?x=1`, true],
    [`${ORIGIN}/api/me/prefs`, true],
    ["/api/auth/login", false],
    [`${BASE}/api/auth/refresh`, false],
    [`${BASE}/api/auth/login?next=/`, false],
    ["https://evil.test/api/cases", false],
    [`${BASE}.evil.test/api/cases`, false],
    [`${BASE}/apix/cases`, false],
    ["/cases", false],
    ["api/cases", false],
    ["https://tenant.auth0.com/oauth/token", false],
  ])("%s → %s", (url, expected) => {
    expect(isBackendApiUrl(url, BASE, ORIGIN)).toBe(expected);
  });
});

describe("the installed network wrapper", () => {
  const seen: Array<{ url: string; authorization: string | null }> = [];
  const record = ({ request }: { request: Request }) => {
    seen.push({
      url: new URL(request.url).pathname,
      authorization: request.headers.get("Authorization"),
    });
    return HttpResponse.json({});
  };

  beforeAll(() => {
    server.listen({ onUnhandledRequest: "error" });
    installAuthFetch();
    installAuthFetch(); // a second call changes nothing
  });
  afterEach(() => {
    server.resetHandlers();
    setIdentityTokenSource(null);
    seen.length = 0;
  });
  afterAll(() => server.close());

  it("adds the bearer token to backend calls only", async () => {
    const token = jwtExpiringIn(600);
    saveSession({ access_token: token, refresh_token: "r1" });
    server.use(
      http.post("*/api/auth/login", record),
      http.post("*/api/auth/refresh", record),
      http.get("*/api/cases", record),
      http.get("https://elsewhere.test/api/cases", record),
    );
    await fetch("/api/auth/login", { method: "POST", body: "{}" });
    await fetch("/api/auth/refresh", { method: "POST", body: "{}" });
    await fetch("/api/cases", { headers: { "X-Keep": "1" } });
    await fetch("https://elsewhere.test/api/cases");
    expect(seen).toEqual([
      { url: "/api/auth/login", authorization: null },
      { url: "/api/auth/refresh", authorization: null },
      { url: "/api/cases", authorization: `Bearer ${token}` },
      { url: "/api/cases", authorization: null },
    ]);
  });

  it("keeps the caller's headers and handles request objects", async () => {
    const token = jwtExpiringIn(600);
    saveSession({ access_token: token });
    let headers: Headers | undefined;
    server.use(
      http.get("*/api/cases", ({ request }) => {
        headers = request.headers;
        return HttpResponse.json([]);
      }),
    );
    await fetch(
      new Request(new URL("/api/cases", window.location.href), { headers: { "X-Keep": "1" } }),
    );
    expect(headers?.get("Authorization")).toBe(`Bearer ${token}`);
    expect(headers?.get("X-Keep")).toBe("1");
  });

  it("refreshes once for ten concurrent backend calls with an expired token", async () => {
    const fresh = jwtExpiringIn(900);
    let refreshes = 0;
    server.use(
      http.post("*/api/auth/refresh", () => {
        refreshes += 1;
        return HttpResponse.json({ access_token: fresh, refresh_token: "r2" });
      }),
      http.get("*/api/cases", record),
    );
    saveSession({ access_token: jwtExpiringIn(20), refresh_token: "r1" });
    await Promise.all(Array.from({ length: 10 }, () => fetch("/api/cases")));
    expect(refreshes).toBe(1);
    expect(seen).toHaveLength(10);
    expect(seen.every((call) => call.authorization === `Bearer ${fresh}`)).toBe(true);
  });

  it("falls back to the identity provider's token, and sends none when it fails", async () => {
    server.use(http.get("*/api/cases", record));
    setIdentityTokenSource(async () => "idp-token");
    await fetch("/api/cases");
    setIdentityTokenSource(async () => {
      throw new Error("login required");
    });
    await fetch("/api/cases");
    expect(seen.map((call) => call.authorization)).toEqual(["Bearer idp-token", null]);
  });

  it("prefers the backend token over the identity provider's", async () => {
    const token = jwtExpiringIn(600);
    saveSession({ access_token: token });
    setIdentityTokenSource(async () => "idp-token");
    await expect(attachBearer({ headers: { "X-A": "1" } })).resolves.toEqual({
      headers: { "X-A": "1", Authorization: `Bearer ${token}` },
    });
  });

  it("leaves an HTTP-client request alone without a token", async () => {
    await expect(attachBearer({ headers: { "X-A": "1" } })).resolves.toEqual({
      headers: { "X-A": "1" },
    });
  });
});
