import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../../testSupport";

beforeAll(() => server.listen({ onUnhandledRequest: "bypass" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("header intelligence controls", () => {
  it.each<[string, Record<string, unknown>, string]>([
    [
      "a blocked case",
      { status: "blocked" },
      "Update Intelligence blocked — failures require review",
    ],
    ["nothing to process", { status: "no_work" }, "Intelligence up to date"],
    [
      "a start without a run id",
      { status: "started", workflow_id: "", pending_docs: 3 },
      "Update Intelligence did not start",
    ],
  ])("%s is told on the button until it is dismissed", async (_name, answer, label) => {
    let starts = 0;
    server.use(
      http.post("*/api/pipeline/case/12/extract", () => {
        starts += 1;
        return HttpResponse.json(answer);
      }),
      http.get("*/api/pipeline/case/12/status", () =>
        HttpResponse.json({ extracted_docs: 4, total_docs: 9 }),
      ),
      ...signedInBackend(meRecord()),
      ...caseSideReads(),
      http.get("*/api/cases/12", () =>
        HttpResponse.json({ id: 12, case_caption: "Smith v. Jones" }),
      ),
    );
    renderWorkspace("/cases/12");
    await userEvent.click(await screen.findByRole("button", { name: "Update Intelligence" }));
    await userEvent.click(await screen.findByRole("button", { name: label }));
    expect(await screen.findByRole("button", { name: "Update Intelligence" })).toBeEnabled();
    expect(starts).toBe(1);
  });

  it("says why a briefing request was refused and lets the user try again", async () => {
    server.use(
      http.post("*/api/pipeline/case/12/brief", () =>
        HttpResponse.json({ detail: "A briefing is already being generated" }, { status: 409 }),
      ),
      ...signedInBackend(meRecord()),
      ...caseSideReads(),
      http.get("*/api/cases/12", () =>
        HttpResponse.json({ id: 12, case_caption: "Smith v. Jones" }),
      ),
    );
    renderWorkspace("/cases/12");
    await userEvent.click(await screen.findByRole("button", { name: "Regenerate Briefing" }));
    expect(await screen.findByRole("alert")).toHaveTextContent(
      "A briefing is already being generated",
    );
    expect(screen.getByRole("button", { name: "Regenerate Briefing" })).toBeEnabled();
  });
});
