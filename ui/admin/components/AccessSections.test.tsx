import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { delay, http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import type { AccessUser } from "../api/users";
import { CaseAccessSection, FIRM_TEXTS, USER_TEXTS } from "./console/CaseAccessSection";
import { FirmsSection } from "./console/FirmsSection";
import { UsersSection } from "./console/UsersSection";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const ME = { id: "1", email: "ops@merid.test" };
const SYSTEM = "system@merid.test";
const FIRMS = [
  { id: 10, name: "Harbor Lane LLP", member_count: 2, case_count: 4, is_active: true },
  { id: 11, name: "Quarry Defense", is_active: false },
];

function users(): AccessUser[] {
  return [
    { id: 1, email: "ops@merid.test", role: "admin", org_id: null, is_active: true },
    { id: 2, email: "system@merid.test", role: "admin", org_id: null, is_active: true },
    {
      id: 3,
      email: "dana@harbor.test",
      full_name: "Dana Whitfield",
      role: "attorney",
      org_id: 10,
      is_active: true,
      password_login: true,
    },
    { id: 4, email: "lee@harbor.test", role: "viewer", org_id: 10, password_login: false },
  ];
}

type Sent = { method: string; path: string; body: unknown };

/** The access endpoints over one user list; `fail` answers every write with that status. */
function accessBackend({ fail, detail = "Store busy" }: { fail?: number; detail?: string } = {}) {
  const sent: Sent[] = [];
  const record = async (request: Request, path: string) => {
    const text = await request.text();
    sent.push({ method: request.method, path, body: text ? JSON.parse(text) : null });
  };
  const refusal = () => HttpResponse.json({ detail }, { status: fail });
  server.use(
    http.get("*/api/access/users", () => HttpResponse.json(users())),
    http.get("*/api/access/firms", () => HttpResponse.json(FIRMS)),
    http.patch("*/api/access/users/:id", async ({ request, params }) => {
      await record(request, `users/${params.id}`);
      if (fail) return refusal();
      const user = users().find((u) => String(u.id) === params.id)!;
      return HttpResponse.json({ ...user, ...((sent.at(-1)!.body as object) ?? {}) });
    }),
    http.delete("*/api/access/users/:id", async ({ request, params }) => {
      await record(request, `users/${params.id}`);
      return fail ? refusal() : new HttpResponse(null, { status: 204 });
    }),
    http.post("*/api/access/users/:id/account-link", async ({ request, params }) => {
      await record(request, `users/${params.id}/account-link`);
      return fail
        ? refusal()
        : HttpResponse.json({ delivery_status: "skipped", url: "https://app.test/setup?t=1" });
    }),
    http.post("*/api/auth/users", async ({ request }) => {
      await record(request, "auth/users");
      return fail
        ? refusal()
        : HttpResponse.json({
            id: 9,
            email: "new@harbor.test",
            account_setup: { delivery_status: "failed", url: "https://app.test/setup?t=9" },
          });
    }),
    http.post("*/api/access/firms", async ({ request }) => {
      await record(request, "firms");
      return fail ? refusal() : HttpResponse.json({ id: 12, name: "New" });
    }),
  );
  return sent;
}

const withToasts = (ui: React.ReactNode) => (
  <>
    {ui}
    <Toaster />
  </>
);

const renderUsers = () =>
  renderWithQuery(
    withToasts(
      <UsersSection me={ME} firms={FIRMS} onKeys={() => {}} systemAccountEmail={SYSTEM} />,
    ),
  );

describe("Users section", () => {
  it.each([
    ["Role for dana@harbor.test", "cfo", { role: "cfo" }, "change role for"],
    ["Firm for dana@harbor.test", "— No firm", { org_id: null }, "change firm for"],
    ["Firm for lee@harbor.test", "Quarry Defense", { org_id: 11 }, "change firm for"],
  ])("%s → %s sends %j and a failure puts the row back", async (name, choice, body, action) => {
    const sent = accessBackend({ fail: 500 });
    renderUsers();
    const list = await screen.findByLabelText(name);
    const before = (list as HTMLSelectElement).value;
    await userEvent.selectOptions(list, choice);
    const email = name.split(" for ")[1];
    expect(await screen.findByText(`Could not ${action} ${email}: Store busy`)).toBeVisible();
    expect(sent).toEqual([{ method: "PATCH", path: expect.stringMatching(/^users\/\d$/), body }]);
    await waitFor(() =>
      expect((screen.getByLabelText(name) as HTMLSelectElement).value).toBe(before),
    );
  });

  it("changes a role at once and keeps the service's record after success", async () => {
    const sent = accessBackend();
    renderUsers();
    await userEvent.selectOptions(
      await screen.findByLabelText("Role for dana@harbor.test"),
      "viewer",
    );
    expect(screen.getByLabelText("Role for dana@harbor.test")).toHaveValue("viewer");
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(screen.getByLabelText("Role for dana@harbor.test")).toHaveValue("viewer");
  });

  it("deactivates optimistically and restores the state when refused", async () => {
    const sent = accessBackend({
      fail: 409,
      detail: "At least one active administrator must remain.",
    });
    renderUsers();
    await userEvent.click(
      await screen.findByRole("button", { name: "Active: Deactivate dana@harbor.test" }),
    );
    expect(
      await screen.findByText(
        "Could not deactivate dana@harbor.test: At least one active administrator must remain.",
      ),
    ).toBeVisible();
    expect(sent[0]!.body).toEqual({ is_active: false });
    expect(
      screen.getByRole("button", { name: "Active: Deactivate dana@harbor.test" }),
    ).toHaveTextContent("Active");
  });

  it.each([
    ["Role for ops@merid.test", true, "You cannot change your own role"],
    ["Active: Deactivate ops@merid.test", true, "You cannot deactivate your own account"],
    ["Remove ops@merid.test", true, "You cannot remove your own account"],
    [
      "Setup / reset: Account setup for ops@merid.test",
      false,
      "Send a setup/reset link or disable password login",
    ],
    [
      "Setup / reset: Account setup for system@merid.test",
      true,
      "The system account cannot receive setup links",
    ],
    ["Remove system@merid.test", true, "The system account cannot be removed"],
    ["Role for system@merid.test", false, undefined],
    ["Remove dana@harbor.test", false, "Remove this user"],
  ])("%s: disabled %s, tooltip %j", async (name, disabled, title) => {
    accessBackend();
    renderUsers();
    const control = await screen.findByLabelText(name);
    if (disabled) expect(control).toBeDisabled();
    else expect(control).toBeEnabled();
    if (title === undefined) expect(control).not.toHaveAttribute("title");
    else expect(control).toHaveAttribute("title", title);
  });

  it("removes on a second click, moving the confirmation between rows, and undoes a refusal", async () => {
    const sent = accessBackend({ fail: 409, detail: "That user still owns an open export." });
    renderUsers();
    await userEvent.click(await screen.findByLabelText("Remove dana@harbor.test"));
    expect(screen.getByLabelText("Confirm: Remove dana@harbor.test")).toHaveTextContent("Confirm");
    await userEvent.click(screen.getByLabelText("Remove lee@harbor.test"));
    expect(screen.getByLabelText("Remove dana@harbor.test")).toHaveTextContent("Remove");
    expect(screen.getByLabelText("Confirm: Remove lee@harbor.test")).toHaveAttribute(
      "title",
      "Click again to confirm",
    );
    expect(sent).toEqual([]);
    await userEvent.click(screen.getByLabelText("Confirm: Remove lee@harbor.test"));
    expect(await screen.findByText("That user still owns an open export.")).toBeVisible();
    expect(sent).toEqual([{ method: "DELETE", path: "users/4", body: null }]);
    expect(await screen.findByText("lee@harbor.test")).toBeVisible();
  });

  it.each([
    ["dana@harbor.test", "password_reset", true],
    ["lee@harbor.test", "invite", false],
  ])("%s gets %s links; disabling password login is offered: %s", async (email, purpose, can) => {
    const sent = accessBackend();
    renderUsers();
    await userEvent.click(
      await screen.findByLabelText(`Setup / reset: Account setup for ${email}`),
    );
    expect(screen.getByLabelText(`Close: Account setup for ${email}`)).toHaveTextContent("Close");
    const panel = screen.getByRole("group", { name: `Account options for ${email}` });
    const disable = within(panel).getByRole("button", { name: "Disable password login" });
    if (can) expect(disable).toBeEnabled();
    else expect(disable).toBeDisabled();
    await userEvent.click(within(panel).getByRole("button", { name: "Create copyable link" }));
    expect(
      await screen.findByText(`Secure account link ready to copy for ${email}.`),
    ).toBeVisible();
    expect(sent.at(-1)!.body).toEqual({ send_email: false, purpose });
    const dialog = screen.getByRole("dialog", { name: "Account Handoff Ready" });
    expect((within(dialog).getByRole("textbox") as HTMLTextAreaElement).value).toContain(
      "Finish setup: https://app.test/setup?t=1",
    );
    await userEvent.click(within(dialog).getByRole("button", { name: "Done" }));
    // Closing the hand-off closes the account panel that opened it.
    expect(screen.queryByRole("group", { name: `Account options for ${email}` })).toBeNull();
  });

  it("adds a user whose e-mail was not sent and hands over the set-up address", async () => {
    const sent = accessBackend();
    renderUsers();
    await userEvent.type(await screen.findByLabelText("New user email"), "  new@harbor.test ");
    await userEvent.selectOptions(screen.getByLabelText("New user firm"), "Harbor Lane LLP");
    await userEvent.click(screen.getByRole("button", { name: "Add user" }));
    expect(
      await screen.findByText("Created new@harbor.test; copy the secure setup handoff."),
    ).toBeVisible();
    expect(sent).toEqual([
      {
        method: "POST",
        path: "auth/users",
        body: { email: "new@harbor.test", role: "attorney", send_email: true, org_id: 10 },
      },
    ]);
    const dialog = screen.getByRole("dialog", { name: "Account Handoff Ready" });
    expect(dialog).toHaveTextContent(
      "Account for new@harbor.test is ready. Email was not confirmed as sent, so copy the handoff below.",
    );
    expect(within(dialog).getByRole("textbox")).toHaveValue(
      [
        "Your Merid account is ready.",
        "",
        "Finish setup: https://app.test/setup?t=9",
        "Sign-in email: new@harbor.test",
        "",
        "This secure link is single-use.",
      ].join("\n"),
    );
    expect(screen.getByLabelText("New user email")).toHaveValue("");
  });

  it.each([
    [409, "Mailbox taken", "That mailbox already has a user."],
    [
      422,
      "Role must be one of admin, attorney, cfo, viewer",
      "Role must be one of admin, attorney, cfo, viewer",
    ],
    [422, "", "Check the email and role."],
    [500, "Mail relay down", "Could not add user: Mail relay down"],
  ])("a %i creation failure reads %j → %j", async (status, detail, text) => {
    accessBackend({ fail: status, detail });
    renderUsers();
    await userEvent.type(await screen.findByLabelText("New user email"), "x@harbor.test");
    await userEvent.click(screen.getByRole("button", { name: "Add user" }));
    expect(await screen.findByText(text)).toBeVisible();
  });
});

describe("Firms section", () => {
  it.each([
    [undefined, "Firm “Granite Row” created"],
    [409, "A firm named “Granite Row” already exists"],
    [500, "Could not create firm: Store busy"],
  ])("creating answered %j notifies %j", async (fail, text) => {
    const sent = accessBackend({ fail });
    renderWithQuery(withToasts(<FirmsSection />));
    const row = (await screen.findByText("Quarry Defense")).closest("tr")!;
    expect(
      within(row)
        .getAllByRole("cell")
        .map((c) => c.textContent),
    ).toEqual(["Quarry Defense", "0", "0", "Inactive"]);
    const add = screen.getByRole("button", { name: "Add firm" });
    await userEvent.type(screen.getByPlaceholderText("New firm name…"), "   ");
    expect(add).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText("New firm name…"), "Granite Row ");
    await userEvent.click(add);
    expect(await screen.findByText(text)).toBeVisible();
    expect(sent).toEqual([{ method: "POST", path: "firms", body: { name: "Granite Row" } }]);
  });
});

describe("Case access", () => {
  const CASES = [3, 7, 12, 42, 142, 500].map((id) => ({
    id,
    case_caption: id === 500 ? "Pier 42 Holdings v. Ruiz" : `Matter ${id}`,
  }));

  function grantsBackend(answers: Record<string, { ids: number[]; wait?: number }>) {
    const saved: { path: string; body: unknown }[] = [];
    server.use(
      http.get("*/api/cases", () => HttpResponse.json({ cases: CASES })),
      http.get("*/api/access/:kind/:id/cases", async ({ params }) => {
        const answer = answers[`${params.kind}/${params.id}`]!;
        if (answer.wait) await delay(answer.wait);
        return HttpResponse.json({ case_ids: answer.ids });
      }),
      http.put("*/api/access/:kind/:id/cases", async ({ request, params }) => {
        saved.push({ path: `${params.kind}/${params.id}`, body: await request.json() });
        return HttpResponse.json({ added: 3 });
      }),
    );
    return saved;
  }

  const owners = [
    { id: 10, label: "Harbor Lane LLP" },
    { id: 11, label: "Quarry Defense" },
  ];

  it("saves the ticked cases 12, 3 and 7 as 3, 7, 12", async () => {
    const saved = grantsBackend({ "firms/10": { ids: [] } });
    renderWithQuery(
      withToasts(<CaseAccessSection owner="firm" owners={owners} texts={FIRM_TEXTS} />),
    );
    expect(await screen.findByText(FIRM_TEXTS.noOwner)).toBeVisible();
    await userEvent.selectOptions(screen.getByLabelText("Assignment firm"), "Harbor Lane LLP");
    for (const id of [12, 3, 7]) {
      await userEvent.click(await screen.findByRole("checkbox", { name: new RegExp(`#${id}$`) }));
    }
    expect(screen.getByText("3 of 6 cases assigned")).toBeVisible();
    await userEvent.click(screen.getByRole("button", { name: "Save assignments" }));
    expect(await screen.findByText("Assignments saved — 3 added, 0 removed")).toBeVisible();
    expect(saved).toEqual([{ path: "firms/10", body: { case_ids: [3, 7, 12] } }]);
  });

  it("filters by 42 on identifier and caption without changing what is granted", async () => {
    grantsBackend({ "users/4": { ids: [3] } });
    renderWithQuery(
      <CaseAccessSection
        owner="user"
        owners={[{ id: 4, label: "lee@harbor.test" }]}
        texts={USER_TEXTS}
      />,
    );
    await userEvent.selectOptions(await screen.findByLabelText("Access user"), "lee@harbor.test");
    await userEvent.type(await screen.findByLabelText("Filter user cases"), " 42 ");
    const shown = screen.getAllByRole("checkbox").map((box) => box.closest("label")!.textContent);
    expect(shown).toEqual(["Matter 42#42", "Matter 142#142", expect.stringMatching(/#500$/)]);
    expect(screen.getByText("1 of 6 cases granted")).toBeVisible();
    await userEvent.clear(screen.getByLabelText("Filter user cases"));
    await userEvent.type(screen.getByLabelText("Filter user cases"), "nothing here");
    expect(screen.getByText("No cases match the filter.")).toBeVisible();
  });

  it("drops a slow answer for a firm that is no longer chosen", async () => {
    const saved = grantsBackend({
      "firms/10": { ids: [3, 7], wait: 150 },
      "firms/11": { ids: [42] },
    });
    renderWithQuery(
      withToasts(<CaseAccessSection owner="firm" owners={owners} texts={FIRM_TEXTS} />),
    );
    await userEvent.selectOptions(
      await screen.findByLabelText("Assignment firm"),
      "Harbor Lane LLP",
    );
    await userEvent.selectOptions(screen.getByLabelText("Assignment firm"), "Quarry Defense");
    expect(await screen.findByText("1 of 6 cases assigned")).toBeVisible();
    await delay(250);
    expect(screen.getByText("1 of 6 cases assigned")).toBeVisible();
    expect(screen.getByRole("checkbox", { name: /#42$/ })).toBeChecked();
    expect(screen.getByRole("checkbox", { name: /#3$/ })).not.toBeChecked();
    await userEvent.click(screen.getByRole("button", { name: "Save assignments" }));
    await waitFor(() => expect(saved).toEqual([{ path: "firms/11", body: { case_ids: [42] } }]));
  });

  it("discards ticked cases when another firm is chosen", async () => {
    grantsBackend({ "firms/10": { ids: [] }, "firms/11": { ids: [] } });
    renderWithQuery(<CaseAccessSection owner="firm" owners={owners} texts={FIRM_TEXTS} />);
    await userEvent.selectOptions(
      await screen.findByLabelText("Assignment firm"),
      "Harbor Lane LLP",
    );
    await userEvent.click(await screen.findByRole("checkbox", { name: /#7$/ }));
    await userEvent.selectOptions(screen.getByLabelText("Assignment firm"), "Quarry Defense");
    await userEvent.selectOptions(screen.getByLabelText("Assignment firm"), "Harbor Lane LLP");
    expect(await screen.findByRole("checkbox", { name: /#7$/ })).not.toBeChecked();
  });
});
