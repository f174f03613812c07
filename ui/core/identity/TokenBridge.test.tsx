import { render } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { getBearerToken } from "../session/bearer";
import { DISABLED_IDENTITY, IdentityContext, type Identity } from "./identityContext";
import { TokenBridge } from "./IdentityProvider";

function bridge(identity: Partial<Identity>) {
  return (
    <IdentityContext.Provider value={{ ...DISABLED_IDENTITY, ...identity }}>
      <TokenBridge>
        <p>app</p>
      </TokenBridge>
    </IdentityContext.Provider>
  );
}

describe("TokenBridge", () => {
  it("registers the provider's token source exactly while the provider reports a user", async () => {
    const getAccessToken = async () => "idp-token";
    const view = render(bridge({ isAuthenticated: true, getAccessToken }));
    await expect(getBearerToken()).resolves.toBe("idp-token");
    view.rerender(bridge({ isAuthenticated: false, getAccessToken }));
    await expect(getBearerToken()).resolves.toBeNull();
  });
});
