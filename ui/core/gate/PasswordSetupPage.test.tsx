import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { MemoryRouter } from "react-router";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { PasswordSetupPage } from "./PasswordSetupPage";
import { passwordProblem } from "./setupRules";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

/** A backend answering verify with `purpose` and recording every set-password body. */
function setupBackend(
  purpose = "invite",
  setReply: () => Response = () => HttpResponse.json({ ok: true }),
) {
  const verified: string[] = [];
  const saved: unknown[] = [];
  server.use(
    http.get("*/api/auth/password/setup/verify", ({ request }) => {
      verified.push(new URL(request.url).searchParams.get("token") ?? "");
      return HttpResponse.json({ purpose, email: "new.hire@firm.test" });
    }),
    http.post("*/api/auth/password/setup", async ({ request }) => {
      saved.push(await request.json());
      return setReply();
    }),
  );
  return { verified, saved };
}

function renderAt(search: string) {
  renderWithQuery(
    <MemoryRouter initialEntries={[`/account/setup${search}`]}>
      <PasswordSetupPage />
    </MemoryRouter>,
  );
}

async function fill(password: string, confirmation = password) {
  await userEvent.type(await screen.findByLabelText("New password"), password);
  await userEvent.type(screen.getByLabelText("Confirm password"), confirmation);
}

describe("passwordProblem", () => {
  it.each([
    ["a".repeat(11), "a".repeat(11), "Use at least 12 characters."],
    ["a".repeat(12), "a".repeat(12), null],
    ["a".repeat(12), "b".repeat(12), "The passwords do not match."],
    ["ä".repeat(11), "ä".repeat(11), "Use at least 12 characters."],
    ["", "", "Use at least 12 characters."],
  ])("%j / %j → %j", (password, confirmation, problem) => {
    expect(passwordProblem(password, confirmation)).toBe(problem);
  });
});

describe("PasswordSetupPage", () => {
  it.each(["", "?token="])(
    "shows the missing-token message for %j without calling the backend",
    (search) => {
      renderAt(search);
      expect(screen.getByRole("alert")).toHaveTextContent(
        "This setup link is missing its secure token.",
      );
      expect(screen.getByRole("link", { name: "Return to sign in" })).toHaveAttribute("href", "/");
    },
  );

  it("shows only the error and the way back when the link does not verify", async () => {
    server.use(
      http.get("*/api/auth/password/setup/verify", () =>
        HttpResponse.json({ detail: "This link has already been used." }, { status: 410 }),
      ),
    );
    renderAt("?token=used");
    expect(screen.getByText("Checking your secure link…")).toBeInTheDocument();
    expect(await screen.findByRole("alert")).toHaveTextContent("This link has already been used.");
    expect(screen.queryByLabelText("New password")).toBeNull();
    expect(screen.getByRole("link", { name: "Return to sign in" })).toBeInTheDocument();
  });

  it("sends the token URL-encoded and greets an invitation", async () => {
    const { verified } = setupBackend("invite");
    renderAt("?token=a%2Bb%26c");
    expect(await screen.findByRole("heading", { name: "Finish your account" })).toBeInTheDocument();
    expect(verified).toEqual(["a+b&c"]);
    expect(
      screen.getByText("Setting a password for new.hire@firm.test. Use at least 12 characters."),
    ).toBeInTheDocument();
    expect(screen.getByRole("radiogroup", { name: "Pick your color" })).toBeInTheDocument();
    expect(screen.getAllByRole("radio")).toHaveLength(30);
  });

  it("offers no colour for a password reset", async () => {
    setupBackend("password_reset");
    renderAt("?token=t1");
    expect(
      await screen.findByRole("heading", { name: "Choose a new password" }),
    ).toBeInTheDocument();
    expect(screen.queryByRole("radiogroup")).toBeNull();
  });

  it.each([
    ["an eleven-character password", "a".repeat(11), "a".repeat(11), "Use at least 12 characters."],
    ["a different confirmation", "a".repeat(12), "a".repeat(13), "The passwords do not match."],
  ])("refuses %s before any request", async (_name, password, confirmation, message) => {
    const { saved } = setupBackend();
    renderAt("?token=t1");
    await fill(password, confirmation);
    await userEvent.click(screen.getByRole("button", { name: "Save password" }));
    expect(screen.getByRole("alert")).toHaveTextContent(message);
    expect(saved).toEqual([]);
  });

  it("sends twelve identical characters without a color field and closes the link", async () => {
    const { saved } = setupBackend();
    renderAt("?token=t1");
    await fill("x".repeat(12));
    await userEvent.click(screen.getByRole("button", { name: "Save password" }));
    expect(await screen.findByRole("heading", { name: "Password ready" })).toBeInTheDocument();
    expect(saved).toEqual([{ token: "t1", password: "x".repeat(12) }]);
    expect(window.location.pathname).toBe("/account/setup/complete");
    expect(
      screen.getByText("Your password has been saved and the one-time link is now closed."),
    ).toBeInTheDocument();
    expect(screen.getByRole("link", { name: "Continue to sign in" })).toHaveAttribute("href", "/");
  });

  it("sends the last picked colour", async () => {
    const { saved } = setupBackend();
    renderAt("?token=t1");
    await fill("correct horse battery");
    await userEvent.click(screen.getByRole("radio", { name: "Teal" }));
    await userEvent.click(screen.getByRole("radio", { name: "Rose" }));
    expect(screen.getByRole("radio", { name: "Rose" })).toHaveAttribute("aria-checked", "true");
    expect(screen.getByRole("radio", { name: "Teal" })).toHaveAttribute("aria-checked", "false");
    await userEvent.click(screen.getByRole("button", { name: "Save password" }));
    await screen.findByRole("heading", { name: "Password ready" });
    expect(saved).toEqual([{ token: "t1", password: "correct horse battery", color: "rose" }]);
  });

  it("clears a colour picked twice", async () => {
    const { saved } = setupBackend();
    renderAt("?token=t1");
    await fill("correct horse battery");
    await userEvent.click(screen.getByRole("radio", { name: "Teal" }));
    await userEvent.click(screen.getByRole("radio", { name: "Teal" }));
    await userEvent.click(screen.getByRole("button", { name: "Save password" }));
    await screen.findByRole("heading", { name: "Password ready" });
    expect(saved).toEqual([{ token: "t1", password: "correct horse battery" }]);
  });

  it("keeps the form and the entered values when saving fails", async () => {
    setupBackend("invite", () => HttpResponse.json({}, { status: 500 }));
    renderAt("?token=t1");
    await fill("correct horse battery");
    await userEvent.click(screen.getByRole("button", { name: "Save password" }));
    expect(await screen.findByRole("alert")).toHaveTextContent("Could not set your password.");
    expect(screen.getByLabelText("New password")).toHaveValue("correct horse battery");
  });
});
