import { screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { documentTaxonomy } from "@/chat";
import { DocumentTypeCorrector } from "./DocumentTypeCorrector";
import type { TypeAlternative } from "../utils/typeCorrection";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const ALTERNATIVES: TypeAlternative[] = [
  { document_type: "bill_of_particulars", confidence: 0.8 },
  { document_type: "complaint", confidence: 0.6 },
  { document_type: "summons", confidence: 0.254 },
];

/** Records every correction request; `answer` decides each reply. */
function typeBackend(answer: () => Promise<Response> | Response = () => HttpResponse.json({})) {
  const sent: unknown[] = [];
  server.use(
    http.patch("*/api/pipeline/document/41/type", async ({ request }) => {
      sent.push(await request.json());
      return answer();
    }),
  );
  return sent;
}

function renderCorrector(currentType = "complaint", alternatives = ALTERNATIVES) {
  const onSuccess = vi.fn();
  const onCancel = vi.fn();
  renderWithQuery(
    <>
      <DocumentTypeCorrector
        documentId={41}
        currentType={currentType}
        alternatives={alternatives}
        onSuccess={onSuccess}
        onCancel={onCancel}
      />
      <Toaster />
    </>,
  );
  return {
    onSuccess,
    onCancel,
    dialog: screen.getByRole("dialog", { name: "Correct document type" }),
  };
}

const optionNames = () => screen.getAllByRole("option").map((o) => o.textContent);

describe("DocumentTypeCorrector", () => {
  it("offers the suggestions with their confidence, then the three ways out", () => {
    renderCorrector();
    expect(screen.getByText("Currently:", { exact: false })).toHaveTextContent(
      "Currently: Complaint",
    );
    expect(screen.getByText("Did you mean…")).toBeVisible();
    const options = screen.getAllByRole("option");
    expect(options).toHaveLength(2);
    expect(options[0]).toHaveTextContent("Bill of Particulars");
    expect(within(options[0]).getByText("80% confidence")).toBeInTheDocument();
    expect(within(options[1]).getByText("25% confidence")).toBeInTheDocument();
    expect(options[0]).toHaveAttribute("aria-selected", "true");
    for (const name of ["Pick from Commencement", "Search all types…", "Mark as Uncategorized"]) {
      expect(screen.getByRole("button", { name })).toBeVisible();
    }
    expect(screen.getByText("search ·", { exact: false })).toHaveTextContent(
      "/ search · Esc cancel",
    );
  });

  it("says so when there is nothing to suggest, and hides Mark as Uncategorized when already so", () => {
    renderCorrector("unclassified", [{ document_type: "unclassified", confidence: 0.9 }]);
    expect(
      screen.getByText("No alternatives suggested. Use Family or Search below."),
    ).toBeVisible();
    expect(screen.queryByRole("option")).toBeNull();
    expect(screen.queryByRole("button", { name: "Mark as Uncategorized" })).toBeNull();
    expect(screen.getByRole("button", { name: "Pick from Procedural & Other" })).toBeVisible();
  });

  it("searches on /, moves the highlight within the list's ends and applies it with Enter", async () => {
    const sent = typeBackend(() =>
      HttpResponse.json({
        intelligence_deleted: { document_intelligence: 1 },
        reextraction_scheduled: true,
        reextraction_runner: "job_queue",
      }),
    );
    const { onSuccess } = renderCorrector();
    await userEvent.keyboard("/");
    const field = screen.getByRole("textbox", { name: "Search types" });
    expect(field).toHaveFocus();
    expect(field).toHaveValue("");
    expect(field).toHaveAttribute("placeholder", "Search all types…");

    await userEvent.type(field, "bop");
    const found = optionNames();
    expect(found.length).toBeGreaterThan(2);
    expect(found.every((name) => /bop/i.test(name ?? ""))).toBe(true);
    await userEvent.keyboard("{ArrowUp}");
    expect(screen.getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{ArrowDown}".repeat(found.length + 3));
    const options = screen.getAllByRole("option");
    expect(options[found.length - 1]).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{ArrowUp}{Enter}");

    const chosen = options[found.length - 2].getAttribute("data-type");
    await waitFor(() => expect(onSuccess).toHaveBeenCalledWith(chosen));
    expect(sent).toEqual([{ document_type: chosen, source: "correct" }]);
    expect(await screen.findByText("Reclassified")).toBeVisible();
    expect(
      screen.getByText(
        `Set to ${documentTaxonomy.documentTypeLabel(chosen)}. 1 derived intelligence row cleared for rebuild. Re-extraction queued.`,
      ),
    ).toBeVisible();
  });

  it("steps back to the first mode on Escape, then cancels", async () => {
    const { onCancel } = renderCorrector();
    await userEvent.click(screen.getByRole("button", { name: "Pick from Commencement" }));
    expect(screen.getByRole("button", { name: "Back" })).toHaveTextContent("Commencement");
    expect(optionNames()).not.toContain("Complaint");
    expect(optionNames()).toContain("Summons");
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("button", { name: "Back" })).toBeNull();

    await userEvent.keyboard("/");
    await userEvent.type(screen.getByRole("textbox", { name: "Search types" }), "zzq");
    expect(screen.getByText("No types match “zzq”.")).toBeVisible();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("textbox")).toBeNull();
    expect(onCancel).not.toHaveBeenCalled();
    await userEvent.keyboard("/");
    expect(screen.getByRole("textbox", { name: "Search types" })).toHaveValue("");
    await userEvent.click(screen.getByRole("button", { name: "Close search" }));

    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("cancels on Escape pressed elsewhere on the page only in the first mode", async () => {
    const { onCancel } = renderCorrector();
    await userEvent.click(screen.getByRole("button", { name: "Search all types…" }));
    screen.getByRole("textbox", { name: "Search types" }).blur();
    await userEvent.keyboard("{Escape}");
    expect(onCancel).not.toHaveBeenCalled();

    await userEvent.click(screen.getByRole("button", { name: "Close search" }));
    (document.activeElement as HTMLElement | null)?.blur();
    expect(document.activeElement).toBe(document.body);
    await userEvent.keyboard("{Escape}");
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it("reports a failure with the service's detail, blocks while in flight and lets the user retry", async () => {
    let release: (r: Response) => void = () => {};
    const sent = typeBackend(
      () =>
        new Promise<Response>((resolve) => {
          release = resolve;
        }),
    );
    const { onSuccess } = renderCorrector();
    const row = screen.getAllByRole("option")[0];
    await userEvent.click(row);
    await waitFor(() => expect(sent).toHaveLength(1));
    expect(row).toHaveAttribute("aria-disabled", "true");
    await userEvent.click(screen.getAllByRole("option")[1]);
    await userEvent.click(screen.getByRole("button", { name: "Mark as Uncategorized" }));
    expect(sent).toHaveLength(1);

    release(HttpResponse.json({ detail: "Document is locked for review" }, { status: 409 }));
    expect(await screen.findByText("Could not reclassify")).toBeVisible();
    expect(screen.getByText("Document is locked for review")).toBeVisible();
    expect(onSuccess).not.toHaveBeenCalled();
    expect(row).not.toHaveAttribute("aria-disabled");

    await userEvent.click(screen.getByRole("button", { name: "Mark as Uncategorized" }));
    await waitFor(() => expect(sent).toHaveLength(2));
    expect(sent[1]).toEqual({ document_type: "unclassified", source: "correct" });
  });
});
