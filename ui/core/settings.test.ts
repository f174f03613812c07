import { describe, expect, it } from "vitest";
import { readSettings, resolveApiBaseUrl } from "./settings";

describe("resolveApiBaseUrl", () => {
  it.each([
    [
      "the configured origin",
      { VITE_API_BASE_URL: "https://api.firm.test/" },
      "merid:",
      "merid://app",
      "https://api.firm.test",
    ],
    [
      "the page's origin over https",
      {},
      "https:",
      "https://merid.firm.test",
      "https://merid.firm.test",
    ],
    ["the page's origin over http", {}, "http:", "http://127.0.0.1:8787", "http://127.0.0.1:8787"],
    ["the desktop default on the app scheme", {}, "merid:", "merid://app", "http://127.0.0.1:8787"],
    [
      "the configured desktop origin",
      { VITE_DESKTOP_API_BASE_URL: "http://10.0.0.5:9000" },
      "merid:",
      "merid://app",
      "http://10.0.0.5:9000",
    ],
    [
      "the page's origin for blank settings",
      { VITE_API_BASE_URL: "  " },
      "https:",
      "https://a.test",
      "https://a.test",
    ],
  ])("uses %s", (_name, env, protocol, origin, expected) => {
    expect(resolveApiBaseUrl(readSettings(env), { protocol, origin })).toBe(expected);
  });
});

describe("readSettings", () => {
  it("turns the identity provider off unless domain and client are both set", () => {
    expect(readSettings({}).identityProvider).toBeNull();
    expect(readSettings({ VITE_AUTH0_DOMAIN: "t.auth0.com" }).identityProvider).toBeNull();
    expect(
      readSettings({
        VITE_AUTH0_DOMAIN: "t.auth0.com",
        VITE_AUTH0_CLIENT_ID: "abc",
        VITE_AUTH0_AUDIENCE: "https://api",
      }).identityProvider,
    ).toEqual({ domain: "t.auth0.com", clientId: "abc", audience: "https://api" });
  });

  it("reads the e-mail completion table and the hot list", () => {
    const s = readSettings({
      VITE_SIGNIN_DEFAULT_EMAIL_DOMAIN: "@Whitcombe.Example",
      VITE_SIGNIN_BARE_DOMAIN_SUFFIXES: "whitcombe=.example, broken, =x, Castellano=.law",
      VITE_FALLBACK_HOT_LIST: "Amputation, , fatal",
    });
    expect(s.emailCompletion).toEqual({
      defaultDomain: "whitcombe.example",
      bareDomainSuffixes: { whitcombe: ".example", castellano: ".law" },
    });
    expect(s.fallbackHotList).toEqual(["amputation", "fatal"]);
  });
});
