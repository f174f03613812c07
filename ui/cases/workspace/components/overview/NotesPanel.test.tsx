import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery, testQueryClient } from "@/test/queryClient";
import { server } from "@/test/server";
import { queryKeys } from "@/core/queryKeys";
import { saveSession } from "@/core/session/sessionStore";
import { NOTE_AUTHOR_KEY } from "@/cases/workspace/utils/notes";
import { NotesPanel } from "./NotesPanel";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

function notesBackend(status = 201) {
  const bodies: Record<string, unknown>[] = [];
  server.use(
    http.post("*/api/cases/12/notes", async ({ request }) => {
      bodies.push((await request.json()) as Record<string, unknown>);
      return status < 300
        ? HttpResponse.json({ id: 1 }, { status })
        : HttpResponse.json({ detail: "Note store is read-only" }, { status });
    }),
  );
  return bodies;
}

describe("NotesPanel", () => {
  it("saves with the author Unknown when the name is blank, remembers it and reloads", async () => {
    const bodies = notesBackend();
    const onSaved = vi.fn();
    const client = testQueryClient();
    client.setQueryData(queryKeys.case(12), { id: 12 });
    renderWithQuery(<NotesPanel caseId={12} notes={[]} readOnly={false} onSaved={onSaved} />, {
      client,
    });
    expect(screen.getByText("No notes yet")).toBeVisible();
    await userEvent.type(screen.getByPlaceholderText("Add a note…"), "  Call the carrier  ");
    await userEvent.selectOptions(screen.getByLabelText("Note tag"), "coverage");
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(client.getQueryState(queryKeys.case(12))?.isInvalidated).toBe(true);
    expect(bodies).toEqual([{ content: "Call the carrier", tag: "coverage", author: "Unknown" }]);
    expect(window.localStorage.getItem(NOTE_AUTHOR_KEY)).toBe("Unknown");
    expect(screen.getByPlaceholderText("Add a note…")).toHaveValue("");
    expect(screen.getByLabelText("Note tag")).toHaveValue("");
  });

  it("pre-fills the remembered author and keeps everything typed when a save fails", async () => {
    window.localStorage.setItem(NOTE_AUTHOR_KEY, "Dana Whitfield");
    const bodies = notesBackend(500);
    renderWithQuery(<NotesPanel caseId={12} notes={[]} readOnly={false} />);
    expect(screen.getByLabelText("Note author")).toHaveValue("Dana Whitfield");
    await userEvent.type(screen.getByPlaceholderText("Add a note…"), "Draft");
    await userEvent.click(screen.getByRole("button", { name: "Add" }));
    expect(await screen.findByText("Note store is read-only")).toBeVisible();
    expect(bodies[0]).toMatchObject({ author: "Dana Whitfield", tag: null });
    expect(screen.getByPlaceholderText("Add a note…")).toHaveValue("Draft");
  });

  it("shows an ordinary note as text and a promoted one closed with its summary", async () => {
    renderWithQuery(
      <NotesPanel
        caseId={12}
        readOnly
        notes={[
          { id: 1, content: "Plain **text**", author: "", created_at: "2026-03-04T10:00:00Z" },
          {
            id: 2,
            tag: "strategy",
            author: "Merid",
            content:
              "## Exposure\nThe owner is exposed. Details follow.\n\n---\nScope: 3 documents",
            source_conversation_id: "3f2b8c1e-9a4d-4b7e-8c21-5d6e7f809a1b",
            source_message_id: "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d",
          },
        ]}
      />,
    );
    expect(screen.getByText("Plain **text**")).toBeVisible();
    expect(screen.getByText("Anonymous · 03/04/2026")).toBeVisible();
    expect(screen.getByText("Promoted from Ask Merid")).toBeVisible();
    expect(screen.getByText("Exposure The owner is exposed.")).toBeVisible();
    expect(screen.getByText("Strategy")).toBeVisible();
    expect(screen.queryByText("Promotion scope")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Open note" }));
    expect(screen.getByRole("heading", { name: "Exposure" })).toBeVisible();
    expect(screen.getByText("Promotion scope")).toBeVisible();
    expect(screen.queryByPlaceholderText("Add a note…")).toBeNull();
  });
});
