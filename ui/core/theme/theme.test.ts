import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { server } from "@/test/server";
import { chooseTheme } from "./chooseTheme";
import { readPrefs, writePrefs } from "./prefs";
import { adoptServerTheme } from "./serverTheme";
import { applyTheme, currentTheme, restoreTheme } from "./theme";
import { THEME_STORAGE_KEY } from "./themes";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const attr = () => document.documentElement.getAttribute("data-theme");

describe("applyTheme / restoreTheme / currentTheme", () => {
  it("applies a theme id to the root and the device copy, and ignores anything else", () => {
    applyTheme("dark");
    applyTheme("neon");
    applyTheme(undefined);
    expect(attr()).toBe("dark");
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe("dark");
    expect(currentTheme()).toBe("dark");
  });

  it.each([
    ["scotus", "scotus"],
    ["stock", "stock"],
    ["Dark", "minimal"],
    ["", "minimal"],
    [null, "minimal"],
  ])("restores device copy %j as %s", (stored, expected) => {
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    expect(restoreTheme()).toBe(expected);
    expect(attr()).toBe(expected);
  });

  it("reports minimal when the root has no theme", () => {
    expect(currentTheme()).toBe("minimal");
  });
});

describe("preferences", () => {
  it.each([
    ["an object", { theme: "dark", x: 1 }, { theme: "dark", x: 1 }],
    ["an array", [1, 2], {}],
    ["null", null, {}],
    ["a scalar", 5, {}],
  ])("reads %s as preferences", async (_name, body, expected) => {
    server.use(http.get("*/api/me/prefs", () => HttpResponse.json(body)));
    await expect(readPrefs()).resolves.toEqual(expected);
  });

  it("fails a non-2xx read with the status, not the detail", async () => {
    server.use(
      http.get("*/api/me/prefs", () => HttpResponse.json({ detail: "x" }, { status: 503 })),
    );
    await expect(readPrefs()).rejects.toMatchObject({ message: "Prefs error: 503", status: 503 });
  });

  it.each([
    ["2xx", () => new HttpResponse(null, { status: 204 }), true],
    ["a refusal", () => HttpResponse.json({}, { status: 403 }), false],
    ["a network failure", () => HttpResponse.error(), false],
  ])("writePrefs reports %s as %s", async (_name, reply, expected) => {
    server.use(http.put("*/api/me/prefs", reply));
    await expect(writePrefs({ theme: "dark" })).resolves.toBe(expected);
  });
});

describe("chooseTheme", () => {
  it("writes once, with the last choice, keeping the other keys", async () => {
    const writes: unknown[] = [];
    let releaseFirstRead!: () => void;
    const firstRead = new Promise<void>((resolve) => (releaseFirstRead = resolve));
    let reads = 0;
    server.use(
      http.get("*/api/me/prefs", async () => {
        reads += 1;
        if (reads === 1) await firstRead;
        return HttpResponse.json({ theme: "minimal", case_modules: { 12: ["docket"] } });
      }),
      http.put("*/api/me/prefs", async ({ request }) => {
        writes.push(await request.json());
        return new HttpResponse(null, { status: 204 });
      }),
    );

    applyTheme("minimal");
    const first = chooseTheme("dark");
    // The second choice arrives while the first step is reading.
    await vi.waitFor(() => expect(reads).toBe(1));
    const second = chooseTheme("scotus");
    expect(attr()).toBe("scotus");
    releaseFirstRead();
    await Promise.all([first, second]);

    expect(writes).toEqual([{ theme: "scotus", case_modules: { 12: ["docket"] } }]);
  });

  it("does nothing when the choice is the theme shown", async () => {
    let calls = 0;
    server.use(
      http.get("*/api/me/prefs", () => {
        calls += 1;
        return HttpResponse.json({});
      }),
    );
    applyTheme("stock");
    await chooseTheme("stock");
    expect(calls).toBe(0);
  });

  it("writes nothing when the preferences cannot be read, which would erase the others", async () => {
    const writes: unknown[] = [];
    server.use(
      http.get("*/api/me/prefs", () => new HttpResponse(null, { status: 500 })),
      http.put("*/api/me/prefs", async ({ request }) => {
        writes.push(await request.json());
        return new HttpResponse(null, { status: 204 });
      }),
    );
    applyTheme("minimal");
    await chooseTheme("dark");
    expect(attr()).toBe("dark");
    expect(writes).toEqual([]);
  });
});

describe("adoptServerTheme", () => {
  it.each([
    ["a different server theme replaces the device theme", { theme: "scotus" }, "scotus"],
    ["the same theme changes nothing", { theme: "dark" }, "dark"],
    ["an unknown theme is ignored", { theme: "neon" }, "dark"],
    ["no theme key is ignored", { case_modules: {} }, "dark"],
  ])("%s", async (_name, prefs, expected) => {
    applyTheme("dark");
    server.use(http.get("*/api/me/prefs", () => HttpResponse.json(prefs)));
    await adoptServerTheme();
    expect(attr()).toBe(expected);
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe(expected);
  });

  it("keeps the device theme when the preferences fail", async () => {
    applyTheme("stock");
    server.use(http.get("*/api/me/prefs", () => HttpResponse.error()));
    await adoptServerTheme();
    expect(attr()).toBe("stock");
  });
});
