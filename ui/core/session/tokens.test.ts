import { describe, expect, it } from "vitest";
import { jwtExpiringIn, makeJwt } from "@/test/jwt";
import { decodeJwtPayload, isTokenValid } from "./tokens";

const NOW = 1_800_000_000_000;

describe("isTokenValid", () => {
  it.each([
    ["expires in 40 s", jwtExpiringIn(40, NOW), true],
    ["expires in 31 s", jwtExpiringIn(31, NOW), true],
    ["expires in exactly 30 s", jwtExpiringIn(30, NOW), false],
    ["expires in 20 s", jwtExpiringIn(20, NOW), false],
    ["already expired", jwtExpiringIn(-5, NOW), false],
    ["has no exp", makeJwt({ sub: "1" }), false],
    ["has a textual exp", makeJwt({ exp: String(NOW / 1000 + 600) }), false],
    ["has no payload segment", "abc", false],
    ["has a payload that is not base64", "a.!!!.c", false],
    ["has a payload that is not JSON", `a.${btoa("not json")}.c`, false],
    ["is empty", "", false],
  ])("a token that %s → %s", (_name, token, expected) => {
    expect(isTokenValid(token, NOW)).toBe(expected);
  });

  it("reads base64url payloads ('-' and '_' as '+' and '/')", () => {
    // "?>?" encodes to "Pz4/" in base64 and "Pz4_" in base64url.
    const token = makeJwt({ n: "?>?", exp: NOW / 1000 + 600 });
    expect(token.split(".")[1]).toMatch(/[-_]/);
    expect(decodeJwtPayload(token)).toMatchObject({ n: "?>?" });
    expect(isTokenValid(token, NOW)).toBe(true);
  });
});
