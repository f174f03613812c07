import { act, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { jwtExpiringIn } from "@/test/jwt";
import { renderApp } from "@/test/renderApp";
import { server } from "@/test/server";
import { clearSession, readSession, saveSession } from "../session/sessionStore";
import { gateDecision } from "./gateDecision";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() =>
  server.use(
    http.get("*/api/cases", () => HttpResponse.json({ cases: [{ id: 12 }] })),
    http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
  ),
);
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("gateDecision", () => {
  it.each([
    ["/account/setup", false, true, false, "setup"],
    ["/account/setup", true, false, true, "setup"],
    ["/cases", true, true, false, "app"],
    ["/cases", false, true, false, "checking"],
    ["/cases", false, false, true, "app"],
    ["/cases", false, false, false, "signin"],
    ["/account/setup/complete", false, false, false, "signin"],
  ] as const)(
    "%s, session %s, provider loading %s, provider user %s → %s",
    (pathname, session, loading, authed, view) => {
      expect(
        gateDecision({
          pathname,
          hasBackendSession: session,
          identityLoading: loading,
          identityAuthenticated: authed,
        }),
      ).toBe(view);
    },
  );
});

describe("AuthGate", () => {
  it("shows the application at once for a stored session while the provider initialises", async () => {
    server.use(...signedInBackend());
    saveSession(storedSession());
    renderApp("/", { enabled: true, isLoading: true });
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeInTheDocument();
    expect(screen.getByTestId("location")).toHaveTextContent("/cases");
  });

  it("checks the session while the provider initialises without a backend session", () => {
    renderApp("/cases", { enabled: true, isLoading: true });
    expect(screen.getByText("Checking session…")).toBeInTheDocument();
  });

  it("lets a provider-authenticated user in", async () => {
    server.use(...signedInBackend(meRecord({ role: "viewer" })));
    renderApp("/", { enabled: true, isAuthenticated: true, user: { name: "Pat" } });
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeInTheDocument();
  });

  it("signs in without a reload: saving the session shows the role's landing route", async () => {
    const record = { ...storedSession(), user: meRecord({ role: "cfo" }) };
    server.use(
      ...signedInBackend(meRecord({ role: "cfo" })),
      http.post("*/api/auth/login", () => HttpResponse.json(record)),
      http.get("*/api/reports", () => HttpResponse.json([])),
    );
    renderApp("/");
    await userEvent.type(screen.getByLabelText("Work email"), "cfo@firm.test");
    await userEvent.type(screen.getByLabelText("Password"), "correct horse battery");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    expect(await screen.findByRole("heading", { name: "Reports" })).toBeInTheDocument();
    expect(screen.getByTestId("location")).toHaveTextContent("/reports");
    expect(readSession()).toEqual(record);
  });

  it("falls back to sign-in when the refresh fails", async () => {
    server.use(
      ...signedInBackend(),
      http.post("*/api/auth/refresh", () =>
        HttpResponse.json({ detail: "Expired" }, { status: 401 }),
      ),
    );
    saveSession({ access_token: jwtExpiringIn(10), refresh_token: "stale" });
    renderApp("/cases");
    expect(await screen.findByRole("heading", { name: "Welcome to Merid" })).toBeInTheDocument();
    await waitFor(() => expect(readSession()).toBeNull());
  });

  it("forgets the previous user when the session ends, so the next sign-in gets its own role", async () => {
    let role = "attorney";
    server.use(
      http.get("*/api/auth/me", () => HttpResponse.json(meRecord({ role }))),
      ...signedInBackend(),
      http.post("*/api/auth/login", () => HttpResponse.json(storedSession())),
      http.post("*/api/auth/refresh", () => HttpResponse.json({}, { status: 401 })),
    );
    saveSession(storedSession());
    renderApp("/");
    expect(await screen.findByRole("heading", { name: "Cases" })).toBeInTheDocument();

    // The session ends without a page change (e.g. a refresh was refused), then a cfo signs in.
    act(() => clearSession());
    role = "cfo";
    await userEvent.type(await screen.findByLabelText("Work email"), "cfo@firm.test");
    await userEvent.type(screen.getByLabelText("Password"), "correct horse battery");
    await userEvent.click(screen.getByRole("button", { name: "Sign in" }));
    await waitFor(() => expect(screen.getByTestId("location")).toHaveTextContent("/reports"));
  });

  it("shows the set-up page whatever the session", async () => {
    saveSession(storedSession());
    renderApp("/account/setup");
    expect(
      await screen.findByText("This setup link is missing its secure token."),
    ).toBeInTheDocument();
  });
});
