import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, expect, it } from "vitest";
import { vi } from "vitest";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { caseSideReads, renderWorkspace } from "../testSupport";

const CITATION = {
  document_id: 7,
  page: 2,
  quote: "The plaintiff was standing on the third rung of the ladder when it shifted.",
};

// The case chat panel stands in as one cited answer whose citation is pressed.
vi.mock("@/chat", async (original) => ({
  ...(await original<typeof import("@/chat")>()),
  ChatSidebar: ({ onDocClick }: { onDocClick?: (id: number, citation: unknown) => void }) => (
    <button type="button" onClick={() => onDocClick?.(7, CITATION)}>
      Cited source 7
    </button>
  ),
}));

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  saveSession(storedSession());
  server.use(
    ...signedInBackend(meRecord({ role: "attorney" })),
    ...caseSideReads(),
    http.get("*/api/cases/12", () => HttpResponse.json({ id: 12, case_caption: "SMITH V. JONES" })),
    http.get("*/api/pipeline/document/7/url", () =>
      HttpResponse.json({
        url: "/api/pipeline/document/7/content",
        content_type: "text/plain",
        filename: "foreman-notes.txt",
      }),
    ),
    http.get("*/api/chat/document/7/text", () =>
      HttpResponse.json({ document_id: 7, text: `Notes.\n${CITATION.quote}` }),
    ),
  );
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

it("a citation pressed in the sidecar's chat previews its document there with the receipt", async () => {
  renderWorkspace("/cases/12?sidecar=ask&doc=4");
  const sidecar = await screen.findByRole("dialog", { name: "Case workspace" });
  await userEvent.click(await within(sidecar).findByRole("button", { name: "Cited source 7" }));

  const params = new URLSearchParams(screen.getByTestId("location").textContent?.split("?")[1]);
  expect(params.get("sidecar")).toBe("preview");
  expect(params.getAll("doc")).toEqual(["7", "4"]);
  expect(params.get("tab")).toBe("Documents");
  expect(within(sidecar).getByRole("button", { name: "Preview", pressed: true })).toBeVisible();
  expect(await within(sidecar).findByRole("heading", { name: "foreman-notes.txt" })).toBeVisible();
  expect(within(sidecar).getByRole("button", { name: "Show evidence" })).toBeVisible();
  await waitFor(() => expect(within(sidecar).getByText("Doc #4")).toBeVisible());
});
