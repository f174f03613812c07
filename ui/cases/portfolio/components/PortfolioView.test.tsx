import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { onlineManager } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderApp } from "@/test/renderApp";
import { server } from "@/test/server";
import { OFFLINE_UNAVAILABLE_TEXT } from "@/core/frame/offline";
import { loadMe } from "@/core/session/me";
import { saveSession } from "@/core/session/sessionStore";
import type { CaseListRecord } from "../types";

const CASES: CaseListRecord[] = [
  {
    id: 1,
    case_caption: "Rivera v. Metro Builders",
    accident_date: "2021-06-02",
    county: "Kings",
    doc_count: 3,
  },
  {
    id: 2,
    case_caption: "Chen v. Skyline Corp",
    accident_date: "2019-09-10",
    county: "Queens",
    doc_count: 1,
  },
  { id: 3, case_caption: "Okafor v. Harbor LLC", county: "Bronx" },
  {
    id: 4,
    case_caption: "Patel v. Tower Cranes",
    accident_date: "2019-02-01",
    is_priority: true,
    county: "Kings",
  },
  {
    id: 5,
    case_caption: "Smith v. Atlas Steel",
    accident_date: "2019-01-15",
    county: "Kings",
    doc_count: 0,
  },
];

let unread: Record<string, number> = {};

function withRole(role: string, cases: unknown = { cases: CASES }) {
  server.use(
    http.get("*/api/cases/:id", ({ params }) => HttpResponse.json({ id: Number(params.id) })),
    http.get("*/api/cases/:id/*", () => HttpResponse.json({ detail: "Not here" }, { status: 404 })),
    ...signedInBackend(meRecord({ role })),
    http.get("*/api/cases", () => HttpResponse.json(cases as never)),
    http.get("*/api/messages/unread", () => HttpResponse.json({ counts: unread })),
    http.get("*/api/silos", () => HttpResponse.json({ silos: [] })),
  );
}

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  unread = {};
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const grid = () => screen.findByRole("treegrid", { name: "Cases" });
const groupRows = (root: HTMLElement) =>
  within(root)
    .getAllByRole("row")
    .filter((row) => row.hasAttribute("aria-expanded"));
const caseRowTexts = (root: HTMLElement) =>
  within(root)
    .getAllByRole("row")
    .filter((row) => row.hasAttribute("aria-selected"))
    .map((row) => within(row).getAllByRole("gridcell")[1].querySelector("span")?.textContent);

describe("portfolio grid", () => {
  it("groups hot cases first, years ascending, undated last; only Hot Cases starts open", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    expect(
      groupRows(table).map((row) => [row.textContent, row.getAttribute("aria-expanded")]),
    ).toEqual([
      ["Hot Cases(1)", "true"],
      ["2019(2)", "false"],
      ["2021(1)", "false"],
      ["Date of loss not extracted(1)", "false"],
    ]);
    expect(caseRowTexts(table)).toEqual(["Patel v. Tower Cranes"]);

    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    expect(caseRowTexts(table)).toEqual([
      "Patel v. Tower Cranes",
      "Smith v. Atlas Steel",
      "Chen v. Skyline Corp",
    ]);
  });

  it("keeps only the rows holding every word of the search", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    for (const row of groupRows(table).filter((r) => r.getAttribute("aria-expanded") === "false")) {
      await userEvent.click(within(row).getByRole("button"));
    }
    await userEvent.type(screen.getByRole("searchbox", { name: "Search cases" }), "kings 2019");
    await waitFor(() =>
      expect(caseRowTexts(table)).toEqual(["Patel v. Tower Cranes", "Smith v. Atlas Steel"]),
    );
    await userEvent.type(screen.getByRole("searchbox", { name: "Search cases" }), " nowhere");
    expect(await within(table).findByText("No cases found")).toBeInTheDocument();
  });

  it("opens the groups holding matches while searching, dates as shown too, and closes them after", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    const search = screen.getByRole("searchbox", { name: "Search cases" });
    await userEvent.type(search, "kings");
    await waitFor(() =>
      expect(caseRowTexts(table)).toEqual([
        "Patel v. Tower Cranes",
        "Smith v. Atlas Steel",
        "Rivera v. Metro Builders",
      ]),
    );
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    expect(caseRowTexts(table)).toEqual(["Patel v. Tower Cranes", "Rivera v. Metro Builders"]);

    await userEvent.clear(search);
    await userEvent.type(search, "09/10/2019");
    await waitFor(() => expect(caseRowTexts(table)).toEqual(["Chen v. Skyline Corp"]));

    await userEvent.clear(search);
    await waitFor(() => expect(caseRowTexts(table)).toEqual(["Patel v. Tower Cranes"]));
    expect(groupRows(table).map((row) => row.getAttribute("aria-expanded"))).toEqual([
      "true",
      "false",
      "false",
      "false",
    ]);
  });

  it("counts cases, not group rows, in the pager", async () => {
    // 30 cases: one hot, the rest spread over twelve years of loss, all of those closed.
    const many: CaseListRecord[] = Array.from({ length: 30 }, (_, i) => ({
      id: 100 + i,
      case_caption: `Case ${i} v. Builder`,
      accident_date: `${2008 + (i % 12)}-05-0${1 + (i % 9)}`,
      is_priority: i === 0,
    }));
    withRole("admin", many);
    renderApp("/cases");
    await grid();
    const pager = screen.getByRole("navigation", { name: "Pages" });
    expect(within(pager).getByText("1 to 30 of 30")).toBeInTheDocument();
    await userEvent.type(screen.getByRole("searchbox", { name: "Search cases" }), "2019");
    await waitFor(() => expect(within(pager).getByText("1 to 2 of 2")).toBeInTheDocument());
  });

  it("gives assistive technology the full number of rows and each shown row's place", async () => {
    // 30 hot cases in the open Hot Cases group: 31 rows below the header, two pages of 25.
    const hot: CaseListRecord[] = Array.from({ length: 30 }, (_, i) => ({
      id: 200 + i,
      case_caption: `Hot ${i} v. Builder`,
      accident_date: "2020-01-01",
      is_priority: true,
    }));
    withRole("admin", hot);
    renderApp("/cases");
    const root = await grid();
    expect(root).toHaveAttribute("aria-rowcount", "32");
    const indexes = () =>
      within(root)
        .getAllByRole("row")
        .map((row) => Number(row.getAttribute("aria-rowindex")));
    expect(indexes()).toEqual(Array.from({ length: 26 }, (_, i) => i + 1));
    expect(groupRows(root)[0]).toHaveAttribute("aria-level", "1");
    await userEvent.click(screen.getByRole("button", { name: "Next page" }));
    await waitFor(() => expect(indexes()).toEqual([1, 27, 28, 29, 30, 31, 32]));
    expect(root).toHaveAttribute("aria-rowcount", "32");
  });

  it("selects rows one by one, and all cases passing the filters, closed groups included", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    const all = screen.getByRole<HTMLInputElement>("checkbox", { name: "Select all cases" });
    const selected = () =>
      within(table)
        .getAllByRole("row")
        .filter((row) => row.getAttribute("aria-selected") === "true")
        .map((row) => within(row).getAllByRole("gridcell")[1].querySelector("span")?.textContent);

    await userEvent.click(screen.getByRole("checkbox", { name: "Select Patel v. Tower Cranes" }));
    expect(selected()).toEqual(["Patel v. Tower Cranes"]);
    expect([all.checked, all.indeterminate]).toEqual([false, true]);

    await userEvent.click(all);
    expect([all.checked, all.indeterminate]).toEqual([true, false]);
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    expect(selected()).toEqual([
      "Patel v. Tower Cranes",
      "Smith v. Atlas Steel",
      "Chen v. Skyline Corp",
    ]);

    await userEvent.click(all);
    expect(selected()).toEqual([]);
    expect([all.checked, all.indeterminate]).toEqual([false, false]);
  });

  it("filters a column from its header menu and sorts from the header", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    await userEvent.click(within(table).getByRole("button", { name: "County column menu" }));
    await userEvent.type(screen.getByRole("textbox", { name: "Filter County" }), "kin");
    await waitFor(() =>
      expect(caseRowTexts(table)).toEqual(["Patel v. Tower Cranes", "Smith v. Atlas Steel"]),
    );
  });

  it("sorts inside the groups from a header press and keeps the group order", async () => {
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    const byCase = within(table).getByRole("button", { name: "Case" });
    expect(caseRowTexts(table)).toEqual([
      "Patel v. Tower Cranes",
      "Smith v. Atlas Steel",
      "Chen v. Skyline Corp",
    ]);
    await userEvent.click(byCase);
    expect(caseRowTexts(table)).toEqual([
      "Patel v. Tower Cranes",
      "Chen v. Skyline Corp",
      "Smith v. Atlas Steel",
    ]);
    await userEvent.click(byCase);
    expect(within(table).getByRole("columnheader", { name: /^Case/ })).toHaveAttribute(
      "aria-sort",
      "descending",
    );
    expect(caseRowTexts(table)).toEqual([
      "Patel v. Tower Cranes",
      "Smith v. Atlas Steel",
      "Chen v. Skyline Corp",
    ]);
    expect(groupRows(table)[0]).toHaveTextContent("Hot Cases(1)");
  });

  it("shows a viewer no hot toggle and no Chat", async () => {
    withRole("viewer");
    renderApp("/cases");
    const table = await grid();
    expect(within(table).getAllByRole("button", { name: "Open →" })).toHaveLength(1);
    expect(within(table).queryByRole("button", { name: /hot cases$/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Chat" })).toBeNull();
  });

  it("gives an attorney the hot toggle and Chat", async () => {
    withRole("attorney");
    renderApp("/cases");
    const table = await grid();
    const toggle = within(table).getByRole("button", {
      name: "Relegate Patel v. Tower Cranes from hot cases",
    });
    expect(toggle).toHaveAttribute("title", "Relegate back to its year of loss");
    expect(screen.getByRole("button", { name: "Chat" })).toHaveAttribute("aria-pressed", "false");
  });

  it("tells an attorney without cases that none are assigned", async () => {
    withRole("attorney", []);
    renderApp("/cases");
    expect(
      await screen.findByRole("heading", { name: "No cases assigned yet" }),
    ).toBeInTheDocument();
    expect(
      screen.getByText(
        "You don’t have access to any cases right now. Contact your administrator to be granted access.",
      ),
    ).toBeInTheDocument();
    expect(screen.queryByRole("treegrid")).toBeNull();
  });

  it("shows an admin with no cases the empty grid", async () => {
    withRole("admin", {});
    renderApp("/cases");
    expect(await within(await grid()).findByText("No cases found")).toBeInTheDocument();
  });

  it("shows the list failure", async () => {
    server.use(
      ...signedInBackend(meRecord({ role: "admin" })),
      http.get("*/api/cases", () => HttpResponse.json({ detail: "x" }, { status: 503 })),
      http.get("*/api/messages/unread", () => HttpResponse.json({ counts: {} })),
    );
    renderApp("/cases");
    expect(await screen.findByText("Error: Cases API error: 503")).toBeInTheDocument();
  });

  it("badges unread messages, singular tooltip for one, none at 0 or absent", async () => {
    unread = { "4": 1, "5": 0 };
    withRole("admin");
    renderApp("/cases");
    const table = await grid();
    await userEvent.click(within(table).getByRole("button", { name: /^2019/ }));
    const badge = await within(table).findByTitle("1 unread message");
    expect(badge).toHaveTextContent("1");
    expect(within(table).getAllByRole("img", { name: /unread/ })).toHaveLength(1);
  });
});

describe("offline", () => {
  afterEach(() => onlineManager.setOnline(true));

  it("says the cases are unavailable offline, never that there are none, and loads them back online", async () => {
    withRole("attorney", []);
    await loadMe(); // signed in before the connection went
    onlineManager.setOnline(false);
    renderApp("/cases");
    expect(await screen.findByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
    expect(screen.queryByText("Loading cases…")).toBeNull();
    expect(screen.queryByRole("heading", { name: "No cases assigned yet" })).toBeNull();
    withRole("attorney");
    onlineManager.setOnline(true);
    expect(await grid()).toBeInTheDocument();
    expect(screen.queryByText(OFFLINE_UNAVAILABLE_TEXT)).toBeNull();
  });
});

describe("chat panel", () => {
  it("opens beside the grid on the case of the last clicked row", async () => {
    withRole("attorney");
    renderApp("/cases");
    const table = await grid();
    const chat = screen.getByRole("button", { name: "Chat" });
    await userEvent.click(chat);
    expect(chat).toHaveAttribute("aria-pressed", "true");
    const panel = screen.getByRole("complementary", { name: "Ask Merid" });
    expect(panel).toHaveTextContent("Across the portfolio");
    await userEvent.click(within(table).getByText("Patel v. Tower Cranes"));
    expect(panel).toHaveTextContent("Patel v. Tower Cranes");
    await userEvent.click(within(panel).getByRole("button", { name: "Close chat" }));
    expect(screen.queryByRole("complementary", { name: "Ask Merid" })).toBeNull();
  });

  it("opens a case on a double click", async () => {
    withRole("viewer");
    renderApp("/cases");
    const table = await grid();
    await userEvent.dblClick(within(table).getByText("Patel v. Tower Cranes"));
    await waitFor(() => expect(screen.getByTestId("location")).toHaveTextContent("/cases/4"));
  });
});

describe("narrow window", () => {
  beforeEach(() => {
    vi.stubGlobal("matchMedia", (query: string) => ({
      matches: query === "(max-width: 767px)",
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    }));
  });
  afterEach(() => vi.unstubAllGlobals());

  it("lists cards under their groups; a card's chat button opens the case with chat=1", async () => {
    withRole("attorney");
    renderApp("/cases");
    const portfolio = await screen.findByRole("region", { name: "Case portfolio" });
    expect(
      within(portfolio)
        .getAllByRole("region")
        .map((s) => s.getAttribute("aria-label")),
    ).toEqual(["Hot Cases", "2019", "2021", "Date of loss not extracted"]);
    expect(screen.queryByRole("treegrid")).toBeNull();
    const card = within(screen.getByRole("region", { name: "2019" }));
    expect(card.getByText("Queens")).toBeInTheDocument();
    expect(card.getByText("09/10/2019 · 1 doc")).toBeInTheDocument();
    await userEvent.click(card.getByRole("button", { name: "Chat about Chen v. Skyline Corp" }));
    await waitFor(() =>
      expect(screen.getByTestId("location")).toHaveTextContent("/cases/2?chat=1"),
    );
  });

  it("scrolls the cards inside a box bounded to the window, so the group headers stick", async () => {
    withRole("attorney");
    renderApp("/cases");
    const portfolio = await screen.findByRole("region", { name: "Case portfolio" });
    const header = within(screen.getByRole("region", { name: "2019" })).getByRole("heading");
    expect(header).toHaveClass("sticky", "top-0");
    // The header sticks to its nearest scrolling box: the card list, which must have a bounded
    // height (a flex child that may shrink) inside a portfolio as tall as the window below the
    // frame's header; an unbounded box never scrolls, and its headers would scroll away.
    const scrollBox = header.closest(".overflow-y-auto");
    expect(scrollBox).not.toBeNull();
    expect(scrollBox).toHaveClass("min-h-0", "flex-1");
    expect(scrollBox?.parentElement).toBe(portfolio);
    expect(portfolio).toHaveClass("flex", "flex-col", "h-below-header");
  });

  it("filters cards by the search and shows no chat button to a viewer", async () => {
    withRole("viewer");
    renderApp("/cases");
    await userEvent.type(
      await screen.findByRole("searchbox", { name: "Search cases" }),
      "  BRONX ",
    );
    expect(await screen.findByText("Okafor v. Harbor LLC")).toBeInTheDocument();
    expect(screen.queryByText("Chen v. Skyline Corp")).toBeNull();
    expect(screen.queryByRole("button", { name: /^Chat about/ })).toBeNull();
    await userEvent.type(screen.getByRole("searchbox", { name: "Search cases" }), "zzz");
    expect(await screen.findByText("No cases found")).toBeInTheDocument();
  });
});
