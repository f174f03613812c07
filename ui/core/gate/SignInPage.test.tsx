import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { server } from "@/test/server";
import { DISABLED_IDENTITY, IdentityContext, type Identity } from "../identity/identityContext";
import { readSession } from "../session/sessionStore";
import { settings } from "../settings";
import { SignInPage } from "./SignInPage";

const savedCompletion = settings.emailCompletion;
const savedIdentityProvider = settings.identityProvider;
beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => {
  server.resetHandlers();
  settings.emailCompletion = savedCompletion;
  settings.identityProvider = savedIdentityProvider;
});
afterAll(() => server.close());

function renderPage(identity: Partial<Identity> = {}) {
  render(
    <MemoryRouter>
      <IdentityContext.Provider value={{ ...DISABLED_IDENTITY, ...identity }}>
        <SignInPage />
      </IdentityContext.Provider>
    </MemoryRouter>,
  );
}

function captureLogin(reply: () => Response) {
  const bodies: unknown[] = [];
  server.use(
    http.post("*/api/auth/login", async ({ request }) => {
      bodies.push(await request.json());
      return reply();
    }),
  );
  return bodies;
}

describe("SignInPage", () => {
  it("sends the completed address and saves the session", async () => {
    settings.emailCompletion = { defaultDomain: "halloran.law", bareDomainSuffixes: {} };
    const bodies = captureLogin(() => HttpResponse.json({ access_token: "a", refresh_token: "r" }));
    renderPage();
    await userEvent.type(screen.getByLabelText("Work email"), " Dana.Whitfield ");
    await userEvent.type(screen.getByLabelText("Password"), "pw-123456789");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await vi.waitFor(() =>
      expect(readSession()).toEqual({ access_token: "a", refresh_token: "r" }),
    );
    expect(bodies).toEqual([{ email: "dana.whitfield@halloran.law", password: "pw-123456789" }]);
  });

  it.each([
    [
      "the service's detail",
      () => HttpResponse.json({ detail: "Incorrect email or password." }, { status: 401 }),
      "Incorrect email or password.",
    ],
    [
      "the fixed sentence without a detail",
      () => new HttpResponse("", { status: 500 }),
      "Sign-in failed. Check your email and password.",
    ],
  ])("shows %s and enables the form again", async (_name, reply, message) => {
    captureLogin(reply);
    renderPage();
    await userEvent.type(screen.getByLabelText("Work email"), "dana@firm.test");
    await userEvent.type(screen.getByLabelText("Password"), "wrong");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    expect(screen.getByLabelText("Password")).toBeEnabled();
    expect(screen.getByRole("button", { name: "Sign in" })).toBeEnabled();
    expect(readSession()).toBeNull();
  });

  it.each([
    ["an empty email", "", "secret"],
    ["an empty password", "dana@firm.test", ""],
    ["a blank email", "   ", "secret"],
  ])("sends nothing with %s", async (_name, email, password) => {
    const bodies = captureLogin(() => HttpResponse.json({}));
    renderPage();
    if (email) await userEvent.type(screen.getByLabelText("Work email"), email);
    if (password) await userEvent.type(screen.getByLabelText("Password"), password);
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(bodies).toEqual([]);
  });

  it("asks for the email before a password reset", async () => {
    renderPage();
    await userEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(screen.getByRole("alert")).toHaveTextContent(
      "Enter your work email first, then choose Forgot password.",
    );
  });

  it("sends the typed address without completion for a reset and shows the message", async () => {
    settings.emailCompletion = { defaultDomain: "halloran.law", bareDomainSuffixes: {} };
    const bodies: unknown[] = [];
    server.use(
      http.post("*/api/auth/password/forgot", async ({ request }) => {
        bodies.push(await request.json());
        return HttpResponse.json({
          message: "If that account exists, a reset link is on its way.",
        });
      }),
    );
    renderPage();
    await userEvent.type(screen.getByLabelText("Work email"), "  Dana ");
    await userEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(await screen.findByRole("status")).toHaveTextContent(
      "If that account exists, a reset link is on its way.",
    );
    expect(bodies).toEqual([{ email: "dana" }]);
  });

  it("reports an unavailable reset service in its own words", async () => {
    server.use(
      http.post("*/api/auth/password/forgot", () =>
        HttpResponse.json({ detail: "x" }, { status: 503 }),
      ),
    );
    renderPage();
    await userEvent.type(screen.getByLabelText("Work email"), "dana@firm.test");
    await userEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "Password reset is temporarily unavailable.",
    );
  });

  it("offers Google only when the identity provider is configured, returning to the current place", async () => {
    renderPage();
    expect(screen.queryByRole("button", { name: "Continue with Google" })).toBeNull();
    expect(screen.queryByText("or")).toBeNull();
    screen.getByLabelText("Work email"); // the form stands alone

    const loginWithRedirect = vi.fn(async () => {});
    window.history.replaceState(null, "", "/cases/12?tab=docs#n1");
    renderPage({ enabled: true, loginWithRedirect });
    await userEvent.click(screen.getByRole("button", { name: "Continue with Google" }));
    expect(loginWithRedirect).toHaveBeenCalledWith("google-oauth2", "/cases/12?tab=docs#n1");
  });

  it.each([
    ["Error: Load failed.", false],
    ["Login required", true],
  ])("identity-provider error %j shown: %s", (message, shown) => {
    renderPage({ enabled: true, error: new Error(message) });
    expect(screen.queryByRole("alert") !== null).toBe(shown);
  });

  it.each([
    ["without Auth0 settings", null, false],
    [
      "with an Auth0 tenant configured",
      { domain: "tenant.eu.auth0.com", clientId: "c".repeat(32), audience: "https://api.test" },
      true,
    ],
  ] as const)("claims Auth0 security only %s", (_name, identityProvider, shown) => {
    settings.identityProvider = identityProvider;
    renderPage();
    expect(screen.getByText("Organization-scoped access")).toBeInTheDocument();
    expect(screen.queryByText("Auth0 secured") !== null).toBe(shown);
  });

  it("shows the fixed texts", () => {
    renderPage();
    for (const text of [
      "Secure client workspace",
      "Welcome to Merid",
      "Sign into your organization’s intelligence workspace.",
      "Access is invitation-only. Use the email approved by your organization or contact your Merid administrator.",
      "Authorized access only",
      "Purpose-built for Scaffold Law defense",
      "One body of law. The entire defense intelligence record.",
    ]) {
      expect(screen.getByText(text)).toBeInTheDocument();
    }
    expect(screen.getByLabelText("Password")).toHaveAttribute("placeholder", "••••••••");
    expect(screen.getByLabelText("Password")).toHaveAttribute("autocomplete", "current-password");
    expect(screen.getByLabelText("Work email")).toHaveAttribute("autocomplete", "email");
  });
});
