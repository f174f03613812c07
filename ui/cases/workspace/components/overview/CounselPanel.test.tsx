import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { useReadOnly } from "@/core/frame/guards";
import { saveSession } from "@/core/session/sessionStore";
import { CounselPanel } from "./CounselPanel";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const USERS = [
  { id: 17, full_name: "Dana Whitfield", email: "dana@firm.test", is_active: true },
  { id: 21, full_name: "Lee Park", email: "lee@firm.test", is_active: true },
  { id: 22, full_name: "Gone Away", email: "gone@firm.test", is_active: false },
  { id: 23, full_name: "", email: "sam@firm.test", is_active: true },
];

/** The panel as the case page mounts it, in the read-only mode of the signed-in user. */
function Panel() {
  const { readOnly } = useReadOnly();
  return <CounselPanel caseId={12} readOnly={readOnly} />;
}

function counselBackend(role: string) {
  let assignments = [{ user_id: 17, role: "case_admin", full_name: "Dana Whitfield" }];
  const requests: string[] = [];
  server.use(
    ...signedInBackend(meRecord({ id: "17", role })),
    http.get("*/api/cases/12/assignments", () => HttpResponse.json(assignments)),
    http.get("*/api/cases/:caseId/assignable-users", () => HttpResponse.json(USERS)),
    http.post("*/api/cases/12/assignments", async ({ request }) => {
      const body = (await request.json()) as { user_id: number; role: string };
      requests.push(`POST ${JSON.stringify(body)}`);
      assignments = [...assignments, { ...body, full_name: "Lee Park" }];
      return HttpResponse.json({ ok: true }, { status: 201 });
    }),
    http.delete("*/api/cases/12/assignments/:userId", ({ params }) => {
      requests.push(`DELETE ${String(params.userId)}`);
      assignments = assignments.filter((a) => String(a.user_id) !== params.userId);
      return new HttpResponse(null, { status: 204 });
    }),
  );
  return requests;
}

describe("CounselPanel", () => {
  it("lets an attorney who is case admin here add and remove, offering only unassigned active users", async () => {
    const requests = counselBackend("attorney");
    renderWithQuery(<Panel />);
    const select = await screen.findByLabelText("Assign user");
    await waitFor(() =>
      expect(
        within(select)
          .getAllByRole("option")
          .map((o) => o.textContent),
      ).toEqual(["Assign someone…", "Lee Park", "sam@firm.test"]),
    );
    expect(screen.getByText("Case admin", { selector: "span" })).toBeVisible();
    expect(screen.getByRole("button", { name: "Add assignment" })).toBeDisabled();
    await userEvent.selectOptions(select, "21");
    await userEvent.selectOptions(screen.getByLabelText("Assignment role"), "lead");
    await userEvent.click(screen.getByRole("button", { name: "Add assignment" }));
    expect(await screen.findByText("Lee Park", { selector: "span" })).toBeVisible();
    expect(select).toHaveValue("");

    await userEvent.click(screen.getByRole("button", { name: "Remove Lee Park" }));
    await waitFor(() => expect(screen.queryByText("Lee Park", { selector: "span" })).toBeNull());
    expect(requests).toEqual([`POST {"user_id":21,"role":"lead"}`, "DELETE 21"]);
  });

  it("shows an attorney without case admin the list only", async () => {
    counselBackend("attorney");
    server.use(
      http.get("*/api/cases/12/assignments", () =>
        HttpResponse.json([{ user_id: 17, role: "lead", full_name: "Dana Whitfield" }]),
      ),
    );
    renderWithQuery(<Panel />);
    expect(await screen.findByText("Lead")).toBeVisible();
    expect(screen.queryByLabelText("Assign user")).toBeNull();
    expect(screen.queryByRole("button", { name: /^Remove / })).toBeNull();
  });

  it.each([
    ["a viewer", meRecord({ id: "17", role: "viewer" })],
    ["a user whose me record failed", 500],
  ] as const)("shows %s holding case admin here the list only", async (_name, me) => {
    counselBackend("viewer");
    let userListReads = 0;
    server.use(
      ...signedInBackend(me),
      http.get("*/api/cases/:caseId/assignable-users", () => {
        userListReads += 1;
        return HttpResponse.json(USERS);
      }),
    );
    renderWithQuery(<Panel />);
    expect(await screen.findByText("Case admin", { selector: "span" })).toBeVisible();
    expect(screen.queryByLabelText("Assign user")).toBeNull();
    expect(screen.queryByRole("button", { name: "Add assignment" })).toBeNull();
    expect(screen.queryByRole("button", { name: /^Remove / })).toBeNull();
    expect(userListReads).toBe(0);
  });

  it.each([
    ["an assignment", "post", "Could not assign: Seat limit reached"],
    ["a removal", "delete", "Could not remove: Seat limit reached"],
  ] as const)("says why %s failed and keeps the list as read", async (_name, method, text) => {
    counselBackend("admin");
    let listReads = 0;
    server.use(
      http.get("*/api/cases/12/assignments", () => {
        listReads += 1;
        return HttpResponse.json([
          { user_id: 17, role: "case_admin", full_name: "Dana Whitfield" },
        ]);
      }),
      http[method]("*/api/cases/12/assignments*", () =>
        HttpResponse.json({ detail: "Seat limit reached" }, { status: 409 }),
      ),
    );
    renderWithQuery(
      <>
        <Panel />
        <Toaster />
      </>,
    );
    const select = await screen.findByLabelText("Assign user");
    await waitFor(() => expect(within(select).getAllByRole("option")).toHaveLength(3));
    if (method === "post") {
      await userEvent.selectOptions(select, "21");
      await userEvent.click(screen.getByRole("button", { name: "Add assignment" }));
    } else {
      await userEvent.click(screen.getByRole("button", { name: "Remove Dana Whitfield" }));
    }
    expect(await screen.findByText(text)).toBeVisible();
    expect(listReads).toBe(1);
    expect(screen.getByRole("button", { name: "Remove Dana Whitfield" })).toBeEnabled();
  });

  it("treats a failed list as empty", async () => {
    server.use(
      ...signedInBackend(meRecord({ role: "attorney" })),
      http.get("*/api/cases/12/assignments", () => HttpResponse.json({}, { status: 500 })),
    );
    renderWithQuery(<Panel />);
    expect(await screen.findByText("No one is assigned to this case yet.")).toBeVisible();
  });
});
