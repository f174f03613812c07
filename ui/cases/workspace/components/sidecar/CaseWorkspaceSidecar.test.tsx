import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { onlineManager } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { OFFLINE_UNAVAILABLE_TEXT } from "@/core/frame/offline";
import { saveSession } from "@/core/session/sessionStore";
import type { CaseRecord } from "@/cases/workspace/utils/caseRecord";
import type { SidecarMode } from "@/cases/workspace/utils/urlState";
import { CaseWorkspaceSidecar } from "./CaseWorkspaceSidecar";
import { IDLE_INTELLIGENCE } from "./IntelligenceSummary";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  server.use(
    http.get("*/api/silos", () => HttpResponse.json({ silos: [] })),
    http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function renderSidecar(
  mode: SidecarMode,
  overrides: { pinned?: number[]; record?: CaseRecord; modal?: boolean; readOnly?: boolean } = {},
) {
  const handlers = { onClose: vi.fn(), onUnpin: vi.fn(), onOpenDefense: vi.fn() };
  renderWithQuery(
    <div>
      <button type="button">Outside</button>
      <CaseWorkspaceSidecar
        mode={mode}
        caseId={12}
        caption="Smith v. Jones LLC"
        record={overrides.record ?? {}}
        pinned={overrides.pinned ?? []}
        citation={null}
        expanded={false}
        modal={overrides.modal ?? false}
        readOnly={overrides.readOnly ?? false}
        seedQuestion={null}
        intelligence={IDLE_INTELLIGENCE}
        onMode={() => {}}
        onToggleExpanded={() => {}}
        onOpenDocument={() => {}}
        onSeedConsumed={() => {}}
        {...handlers}
      />
    </div>,
  );
  return handlers;
}

describe("correspondence gate", () => {
  it.each([
    [503, "Correspondence is not provisioned"],
    [404, "Not available on your access"],
    [403, "Not available on your access"],
  ])("a probe answered %i shows %j", async (status, text) => {
    server.use(http.get("*/api/cases/12/messages", () => new HttpResponse(null, { status })));
    renderSidecar("corr", { pinned: [4] });
    expect(await screen.findByText(text)).toBeVisible();
    expect(screen.queryByText("Doc #4")).toBeNull();
  });

  it("probes with a one-entry read and again on Retry after a network failure", async () => {
    const limits: string[] = [];
    let fail = true;
    server.use(
      http.get("*/api/cases/12/messages", ({ request }) => {
        limits.push(new URL(request.url).searchParams.get("limit") ?? "");
        if (fail) return HttpResponse.error();
        return HttpResponse.json({ case_id: 12, entries: [] });
      }),
    );
    renderSidecar("corr", { pinned: [4] });
    expect(await screen.findByText("Correspondence could not load")).toBeVisible();
    fail = false;
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("Activity Thread")).toBeVisible();
    expect(screen.getByText("Doc #4")).toBeVisible();
    expect(limits.slice(0, 2)).toEqual(["1", "1"]);
  });

  it("says the correspondence is unavailable offline and opens it once back online", async () => {
    server.use(
      http.get("*/api/cases/12/messages", () => HttpResponse.json({ case_id: 12, entries: [] })),
    );
    onlineManager.setOnline(false);
    try {
      renderSidecar("corr");
      expect(await screen.findByText(OFFLINE_UNAVAILABLE_TEXT)).toBeVisible();
      expect(screen.queryByText("Loading correspondence…")).toBeNull();
      onlineManager.setOnline(true);
      expect(await screen.findByText(/conversation and activity live here/)).toBeVisible();
    } finally {
      onlineManager.setOnline(true);
    }
  });
});

describe("modes", () => {
  it("disables Preview without pinned documents and says no document is selected", () => {
    renderSidecar("preview");
    expect(screen.getByRole("button", { name: "Preview" })).toBeDisabled();
    expect(screen.getByText("No document selected")).toBeVisible();
  });

  it("closing the preview unpins its document", async () => {
    server.use(
      http.get("*/api/pipeline/document/7/url", () =>
        HttpResponse.json({ url: "/api/pipeline/document/7/content", content_type: "text/plain" }),
      ),
      http.get("*/api/chat/document/7/text", () => HttpResponse.json({ text: "Deposition." })),
    );
    const { onUnpin } = renderSidecar("preview", { pinned: [7, 9] });
    await userEvent.click(screen.getByRole("button", { name: "Close viewer" }));
    expect(onUnpin).toHaveBeenCalledWith(7);
  });

  it("shows the pinned chips in the preview once the viewer reports its document ready", async () => {
    let answer: () => Response = () => HttpResponse.json({ detail: "Not found" }, { status: 404 });
    server.use(http.get("*/api/pipeline/document/:id/url", () => answer()));
    renderSidecar("preview", { pinned: [8, 9] });
    expect(await screen.findByText("This document is unavailable.")).toBeVisible();
    expect(screen.queryByText("Doc #9")).toBeNull();

    answer = () =>
      HttpResponse.json({ url: "/api/pipeline/document/8/content", content_type: "text/plain" });
    server.use(http.get("*/api/chat/document/8/text", () => HttpResponse.json({ text: "Notes." })));
    await userEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(await screen.findByText("Doc #9")).toBeVisible();
  });

  it("summarises a briefing without an analysed count", async () => {
    const { onOpenDefense } = renderSidecar("intel", {
      record: { case_briefing: { briefing_text: "…", generated_at: "2026-01-02T00:00:00Z" } },
    });
    expect(screen.getByText("Current intelligence")).toBeVisible();
    expect(screen.getByText("Available")).toBeVisible();
    expect(screen.queryByText("Documents analyzed")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Open Defense Brief" }));
    expect(onOpenDefense).toHaveBeenCalled();
  });

  it("shows pinned chips with unpin buttons in the intelligence mode", async () => {
    const { onUnpin } = renderSidecar("intel", { pinned: [3, 5] });
    await userEvent.click(screen.getByRole("button", { name: "Unpin document 5" }));
    expect(onUnpin).toHaveBeenCalledWith(5);
  });
});

describe("modal sidecar", () => {
  it("is a dialog that makes the rest inert, starts on Close, traps Tab and closes on Escape", async () => {
    const { onClose } = renderSidecar("intel", { modal: true });
    const dialog = screen.getByRole("dialog", { name: "Case workspace" });
    expect(screen.getByText("Outside")).toHaveProperty("inert", true);
    const close = within(dialog).getByRole("button", { name: "Close sidecar" });
    await waitFor(() => expect(close).toHaveFocus());
    const buttons = within(dialog)
      .getAllByRole("button")
      .filter((b) => !b.hasAttribute("disabled"));
    buttons[buttons.length - 1].focus();
    await userEvent.tab();
    expect(buttons[0]).toHaveFocus();
    await userEvent.tab({ shift: true });
    expect(buttons[buttons.length - 1]).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalled();
  });

  it("keeps focus where the user put it when the page re-renders with new handlers", async () => {
    const props = {
      mode: "intel" as const,
      caseId: 12,
      caption: "Smith v. Jones LLC",
      record: {},
      pinned: [],
      citation: null,
      expanded: true,
      modal: true,
      readOnly: false,
      seedQuestion: null,
      intelligence: IDLE_INTELLIGENCE,
      onMode: () => {},
      onToggleExpanded: () => {},
      onUnpin: () => {},
      onOpenDefense: () => {},
      onOpenDocument: () => {},
      onSeedConsumed: () => {},
    };
    const { rerender } = renderWithQuery(<CaseWorkspaceSidecar {...props} onClose={() => {}} />);
    const mode = screen.getByRole("button", { name: "Correspondence" });
    await waitFor(() =>
      expect(screen.getByRole("button", { name: "Close sidecar" })).toHaveFocus(),
    );
    mode.focus();
    const onClose = vi.fn();
    rerender(<CaseWorkspaceSidecar {...props} onClose={onClose} />);
    expect(mode).toHaveFocus();
    await userEvent.keyboard("{Escape}");
    expect(onClose).toHaveBeenCalled();
  });

  it("is a labelled region, not a dialog, while docked", () => {
    renderSidecar("intel");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("complementary", { name: "Case workspace sidecar" })).toBeVisible();
    expect(screen.getByText("Outside")).not.toHaveProperty("inert", true);
  });
});
