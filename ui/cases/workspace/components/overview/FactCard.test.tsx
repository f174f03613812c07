import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery, testQueryClient } from "@/test/queryClient";
import { server } from "@/test/server";
import { queryKeys } from "@/core/queryKeys";
import { saveSession } from "@/core/session/sessionStore";
import { FactCard } from "./FactCard";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function fieldsBackend(status: number) {
  const bodies: unknown[] = [];
  server.use(
    http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
    http.patch("*/api/cases/12/fields", async ({ request }) => {
      bodies.push(await request.json());
      return status < 300
        ? HttpResponse.json({ ok: true })
        : HttpResponse.json({ detail: "Court name not recognised" }, { status });
    }),
  );
  return bodies;
}

function renderCourt(onCorrected = vi.fn()) {
  const client = testQueryClient();
  client.setQueryData(queryKeys.case(12), { id: 12 });
  const caseReread = () => client.getQueryState(queryKeys.case(12))?.isInvalidated;
  renderWithQuery(
    <>
      <FactCard
        caseId={12}
        canEdit
        onCorrected={onCorrected}
        fact={{ label: "Court", value: "Supreme Court", field: "court", raw: "Supreme Court" }}
      />
      <Toaster />
    </>,
    { client },
  );
  return { onCorrected, caseReread };
}

describe("correcting a fact card", () => {
  it("sends the trimmed value with the fact-card source note and reloads on success", async () => {
    const bodies = fieldsBackend(200);
    const { onCorrected, caseReread } = renderCourt();
    await userEvent.click(screen.getByRole("button", { name: "Edit Court" }));
    const input = screen.getByRole("textbox", { name: "Court" });
    expect(input).toHaveFocus();
    await userEvent.clear(input);
    await userEvent.type(input, "  Kings County Supreme Court {Enter}");
    await waitFor(() => expect(onCorrected).toHaveBeenCalled());
    expect(caseReread()).toBe(true);
    expect(bodies).toEqual([
      { field: "court", value: "Kings County Supreme Court", source_note: "header fact card edit" },
    ]);
    expect(await screen.findByText("Court updated")).toBeVisible();
    expect(screen.queryByRole("textbox", { name: "Court" })).toBeNull();
  });

  it("sends nothing for a blank value, and keeps the editor open with a toast on failure", async () => {
    const bodies = fieldsBackend(422);
    const { onCorrected, caseReread } = renderCourt();
    await userEvent.click(screen.getByRole("button", { name: "Edit Court" }));
    const input = screen.getByRole("textbox", { name: "Court" });
    await userEvent.clear(input);
    await userEvent.type(input, "   ");
    await userEvent.click(screen.getByRole("button", { name: "Save Court" }));
    expect(bodies).toEqual([]);
    await userEvent.type(input, "Nowhere");
    await userEvent.click(screen.getByRole("button", { name: "Save Court" }));
    expect(
      await screen.findByText("Could not update court: Court name not recognised"),
    ).toBeVisible();
    expect(screen.getByRole("textbox", { name: "Court" })).toHaveValue("   Nowhere");
    expect(onCorrected).not.toHaveBeenCalled();
    expect(caseReread()).toBe(false);
  });
});
