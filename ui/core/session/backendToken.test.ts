import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { jwtExpiringIn } from "@/test/jwt";
import { server } from "@/test/server";
import { getBackendToken } from "./backendToken";
import { SESSION_CHANGE_EVENT, readSession, saveSession } from "./sessionStore";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("getBackendToken", () => {
  it("gives none without a session", async () => {
    await expect(getBackendToken()).resolves.toBeNull();
  });

  it("returns a valid access token without any request", async () => {
    const token = jwtExpiringIn(600);
    saveSession({ access_token: token, refresh_token: "r1" });
    await expect(getBackendToken()).resolves.toBe(token);
  });

  it("makes exactly one refresh for ten concurrent callers and merges the answer", async () => {
    const fresh = jwtExpiringIn(900);
    const bodies: unknown[] = [];
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    server.use(
      http.post("*/api/auth/refresh", async ({ request }) => {
        bodies.push(await request.json());
        await gate;
        return HttpResponse.json({ access_token: fresh, refresh_token: "r2", expires_in: 900 });
      }),
    );
    saveSession({ access_token: jwtExpiringIn(20), refresh_token: "r1", user: { id: "7" } });

    const calls = Array.from({ length: 10 }, () => getBackendToken());
    release();
    const tokens = await Promise.all(calls);

    expect(bodies).toEqual([{ refresh_token: "r1" }]);
    expect(new Set(tokens)).toEqual(new Set([fresh]));
    expect(readSession()).toEqual({
      access_token: fresh,
      refresh_token: "r2",
      expires_in: 900,
      user: { id: "7" },
    });
  });

  it("starts a new refresh after the previous one settled", async () => {
    let count = 0;
    server.use(
      http.post("*/api/auth/refresh", () => {
        count += 1;
        return HttpResponse.json({ access_token: jwtExpiringIn(10), refresh_token: `r${count}` });
      }),
    );
    saveSession({ access_token: jwtExpiringIn(10), refresh_token: "r0" });
    await getBackendToken();
    await getBackendToken();
    expect(count).toBe(2);
  });

  it.each([
    ["a 401", () => HttpResponse.json({ detail: "Invalid refresh token" }, { status: 401 })],
    ["a 500", () => new HttpResponse("oops", { status: 500 })],
    ["a network error", () => HttpResponse.error()],
  ])("clears the session and announces it when the refresh fails with %s", async (_n, reply) => {
    server.use(http.post("*/api/auth/refresh", reply));
    saveSession({ access_token: jwtExpiringIn(5), refresh_token: "r1" });
    const changed = vi.fn();
    window.addEventListener(SESSION_CHANGE_EVENT, changed);
    try {
      await expect(getBackendToken()).resolves.toBeNull();
    } finally {
      window.removeEventListener(SESSION_CHANGE_EVENT, changed);
    }
    expect(readSession()).toBeNull();
    expect(changed).toHaveBeenCalled();
  });

  it("clears an expired session that has no refresh token", async () => {
    saveSession({ access_token: jwtExpiringIn(5) });
    await expect(getBackendToken()).resolves.toBeNull();
    expect(readSession()).toBeNull();
  });
});
