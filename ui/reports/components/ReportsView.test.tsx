import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderApp } from "@/test/renderApp";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import type { ReportRun, ReportTemplate } from "../types";

const CASES: ReportTemplate = {
  id: "cases_by_stage_county",
  title: "Cases by stage and county",
  description: "Every case.",
  scope: "Portfolio",
  runnable: true,
  source_summary: "The case records.",
  columns: [
    { key: "case", label: "Case", type: "link", required: true, source_rule: "Caption." },
    {
      key: "county",
      label: "County",
      required: true,
      source_rule: "Venue.",
      requires_confirmation: true,
    },
  ],
};
const DOCS: ReportTemplate = {
  id: "documents_awaiting_review",
  title: "Documents awaiting review",
  scope: "Documents",
  runnable: true,
  columns: [{ key: "case", label: "Case", type: "link" }],
};
const SPEND: ReportTemplate = {
  id: "defense_spend_budget",
  title: "Defense spend against budget",
  scope: "Billing",
  runnable: false,
  source_summary: "Needs the firm’s billing export.",
  columns: [{ key: "case", label: "Case", type: "link" }],
};

const RUN: ReportRun = {
  run_id: "abcdef12-3456-4789-8abc-def012345678",
  status: "partial",
  generated_at: "2027-01-02T10:00:00Z",
  generated_by: "Dana Whitfield",
  warnings: ["1 of 1 row has no County."],
  rows: [
    {
      row_id: "case-7",
      primary_ref: { kind: "case", id: 7 },
      cells: {
        case: {
          display: "Ruiz v. Acme",
          missing: false,
          provenance: { source_kind: "pipeline", note: "Case record" },
        },
      },
    },
  ],
  charts: [
    {
      id: "c",
      title: "Cases per county by stage",
      kind: "stacked_bar",
      series: [{ key: "trial", label: "Trial" }],
      data: [{ label: "No county", values: { trial: 1 } }],
    },
  ],
};

let runCalls: string[] = [];

function backend(role: string, runHandler?: (id: string) => Promise<Response> | Response) {
  server.use(
    ...signedInBackend(meRecord({ role })),
    http.get("*/api/reports", () => HttpResponse.json([CASES, DOCS, SPEND])),
    http.post("*/api/reports/:id/run", async ({ params }) => {
      const id = String(params.id);
      runCalls.push(id);
      return runHandler ? runHandler(id) : HttpResponse.json(RUN);
    }),
  );
}

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  runCalls = [];
  saveSession(storedSession());
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

describe("ReportsView", () => {
  it("selects the first template and shows its columns and source", async () => {
    backend("attorney");
    renderApp("/reports");
    expect(await screen.findByRole("button", { name: "Run report" })).toBeEnabled();
    expect(screen.getByText("Source: The case records.")).toBeInTheDocument();
    expect(screen.getByText("County *")).toBeInTheDocument();
    expect(screen.getByText("needs confirmation")).toBeInTheDocument();
    expect(screen.getByText("Portfolio · 2 cols")).toBeInTheDocument();
  });

  it("never sends a run for a template that is not runnable", async () => {
    backend("attorney");
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: /Defense spend/ }));
    const button = screen.getByRole("button", { name: "Not available yet" });
    expect(button).toBeDisabled();
    await userEvent.click(button);
    expect(
      screen.getByText("This report is defined but has no data builder yet, so it can’t be run."),
    ).toBeInTheDocument();
    expect(runCalls).toEqual([]);
  });

  it("shows a run with gaps, source dots, a missing cell and a case link for an attorney", async () => {
    backend("attorney");
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: "Run report" }));
    expect(await screen.findByText("Data gaps in this run")).toBeInTheDocument();
    expect(screen.getByText("1 of 1 row has no County.")).toBeInTheDocument();
    expect(screen.getByText("Partial")).toBeInTheDocument();
    expect(screen.getByText(/1 row · by Dana Whitfield · run abcdef12/)).toBeInTheDocument();
    const table = screen.getByRole("table");
    expect(within(table).getByRole("link", { name: "Ruiz v. Acme" })).toHaveAttribute(
      "href",
      "/cases/7",
    );
    expect(within(table).getByText("—")).toBeInTheDocument();
    expect(within(table).getByRole("img", { name: "From pipeline · Case record" })).toBeTruthy();
    expect(screen.getByText("Cases per county by stage: No county 1.")).toBeInTheDocument();
    expect(runCalls).toEqual(["cases_by_stage_county"]);
  });

  it("shows link cells as plain text to a cfo, who cannot open cases", async () => {
    backend("cfo");
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: "Run report" }));
    const table = await screen.findByRole("table");
    expect(within(table).getByText("Ruiz v. Acme")).toBeInTheDocument();
    expect(within(table).queryByRole("link")).toBeNull();
  });

  it("drops the late result of a run once another template is picked", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    backend("attorney", async () => {
      await gate;
      return HttpResponse.json(RUN);
    });
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: "Run report" }));
    expect(screen.getByRole("button", { name: "Running…" })).toBeDisabled();
    await userEvent.click(screen.getByRole("button", { name: /Documents awaiting review/ }));
    release();
    await waitFor(() => expect(runCalls).toEqual(["cases_by_stage_county"]));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByRole("table")).toBeNull();
    expect(screen.getByRole("heading", { name: "Documents awaiting review" })).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Run report" })).toBeEnabled();
  });

  it.each([
    [501, { detail: "This report has no data builder yet: billing." }, "no builder"],
    [404, {}, "no builder"],
    [422, { detail: "Unknown filter `x` for this report." }, "Unknown filter `x` for this report."],
    [500, {}, "Run report error: 500"],
  ])("a run refused with %i shows its message", async (status, body, expected) => {
    backend("attorney", () => HttpResponse.json(body, { status }));
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: "Run report" }));
    const text =
      expected === "no builder"
        ? "This report has no data builder yet — it is not available to run."
        : expected;
    expect(await screen.findByRole("alert")).toHaveTextContent(text);
  });

  it("shows the catalogue's failure in place of the page", async () => {
    server.use(
      ...signedInBackend(meRecord({ role: "attorney" })),
      http.get("*/api/reports", () =>
        HttpResponse.json({ detail: "Store offline" }, { status: 503 }),
      ),
    );
    renderApp("/reports");
    expect(await screen.findByText("Store offline")).toBeInTheDocument();
  });
});

describe("ReportsView copy", () => {
  it.each([
    [true, "Report copied"],
    [false, "Could not copy report"],
  ])("clipboard write succeeding %s tells %s", async (works, message) => {
    const writes: string[] = [];
    const writeText = (text: string) => {
      writes.push(text);
      return works ? Promise.resolve() : Promise.reject(new Error("denied"));
    };
    backend("attorney");
    renderApp("/reports");
    await userEvent.click(await screen.findByRole("button", { name: "Run report" }));
    await screen.findByRole("table");
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    await userEvent.click(screen.getByRole("button", { name: "Copy" }));
    expect(await screen.findByText(message)).toBeInTheDocument();
    expect(writes).toEqual(["Case\tCounty\nRuiz v. Acme\t"]);
  });
});
