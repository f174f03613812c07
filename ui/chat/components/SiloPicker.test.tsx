import { fireEvent, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { initialChatState, useChatStore } from "../stores/chatStore";
import { SiloInspector } from "./SiloInspector";
import { SiloPicker } from "./SiloPicker";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => useChatStore.setState(initialChatState()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const catalogue = (silos: unknown) =>
  server.use(http.get("*/api/silos", () => HttpResponse.json({ silos })));

describe("SiloPicker", () => {
  it("draws no inline picker for a catalogue of inactive silos; the status form lists them", async () => {
    catalogue([{ slug: "docket", name: "Docket", active: false }]);
    const { container } = renderWithQuery(<SiloPicker />);
    await new Promise((r) => setTimeout(r, 30));
    expect(container.innerHTML).toBe("");
    renderWithQuery(<SiloPicker showStatus />);
    expect(await screen.findByText("Unavailable")).toBeTruthy();
    expect(screen.getByText("Not yet available")).toBeTruthy();
  });

  it("arms an active silo from the inline form", async () => {
    catalogue([{ slug: "medical", name: "Medical", active: true }]);
    renderWithQuery(<SiloPicker />);
    fireEvent.click(await screen.findByRole("button", { name: "Medical" }));
    expect(useChatStore.getState().armedSilos).toEqual(["medical"]);
  });

  it.each([
    ["a failure status", () => new HttpResponse(null, { status: 500 })],
    ["a payload without a list", () => HttpResponse.json({ silos: {} })],
  ])("offers a retry after %s", async (_name, answer) => {
    server.use(http.get("*/api/silos", answer));
    renderWithQuery(<SiloPicker showStatus />);
    expect(await screen.findByText("Intelligence libraries could not be verified.")).toBeTruthy();
    catalogue([]);
    fireEvent.click(screen.getByText("Retry catalog"));
    expect(
      await screen.findByText("No intelligence libraries are available for this account."),
    ).toBeTruthy();
  });

  it("uses a catalogue the chat already holds without reading it", async () => {
    let reads = 0;
    server.use(
      http.get("*/api/silos", () => {
        reads += 1;
        return HttpResponse.json({ silos: [] });
      }),
    );
    useChatStore.getState().setAvailableSilos([{ slug: "docket", name: "Docket", active: true }]);
    renderWithQuery(<SiloPicker showStatus />);
    expect(screen.getByText("Docket")).toBeTruthy();
    await new Promise((r) => setTimeout(r, 30));
    expect(reads).toBe(0);
  });
});

describe("SiloInspector", () => {
  it("reads the directives on each opening and keeps them when an answer is not a list", async () => {
    const answers = [[{ id: 1, title: "Depose the foreman" }], { directives: "none" }];
    let reads = 0;
    server.use(
      http.get("*/api/admin/oralis-directives/12", () => HttpResponse.json(answers[reads++])),
    );
    const inspector = (open: boolean) => (
      <SiloInspector
        open={open}
        silo={{ slug: "docket", name: "Docket" }}
        caseId={12}
        onClose={() => {}}
      />
    );
    const { rerender } = renderWithQuery(inspector(true));
    fireEvent.click(await screen.findByRole("tab", { name: "Oralis Directives (1)" }));
    expect(screen.getByText("Depose the foreman")).toBeTruthy();
    rerender(inspector(false));
    rerender(inspector(true));
    await waitFor(() => expect(reads).toBe(2));
    fireEvent.click(await screen.findByRole("tab", { name: "Oralis Directives (1)" }));
    expect(await screen.findByText("Depose the foreman")).toBeTruthy();
  });

  it("shows no directives when the read is refused", async () => {
    server.use(
      http.get("*/api/admin/oralis-directives/12", () =>
        HttpResponse.json({ detail: "no" }, { status: 403 }),
      ),
    );
    renderWithQuery(
      <SiloInspector
        open
        silo={{ slug: "docket", name: "Docket" }}
        caseId={12}
        onClose={() => {}}
      />,
    );
    fireEvent.click(screen.getByRole("tab", { name: "Oralis Directives (0)" }));
    expect(await screen.findByText("No active directives")).toBeTruthy();
  });
});
