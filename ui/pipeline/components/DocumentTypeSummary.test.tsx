import { QueryClient, QueryClientProvider, useQuery } from "@tanstack/react-query";
import { render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { caseDetailQuery } from "@/core/cases/caseDetailQuery";
import { saveSession } from "@/core/session/sessionStore";
import { DocumentTypeFooter } from "./DocumentTypeFooter";
import { DocumentTypeSummary } from "./DocumentTypeSummary";

const access = vi.hoisted(() => ({ readOnly: false }));
vi.mock("@/core/frame/guards", () => ({
  useReadOnly: () => ({ readOnly: access.readOnly, roleLoading: false }),
}));

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  access.readOnly = false;
  saveSession(storedSession());
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const TOGGLE = { name: "Correct type" };

describe("DocumentTypeSummary", () => {
  it("names the type, family, confidence tone and method", () => {
    renderWithQuery(
      <DocumentTypeSummary
        documentId={41}
        currentType="ebt_plaintiff"
        confidence={0.72}
        method="knn"
      />,
    );
    expect(screen.getByText("EBT — Plaintiff").tagName).toBe("STRONG");
    expect(screen.getByText("· Depositions")).toBeVisible();
    expect(screen.getByText("72%")).toHaveAttribute("data-tone", "middle");
    expect(screen.getByText("kNN")).toHaveAttribute("title", "Classification method: knn");
  });

  it("shows no confidence or method badge without them", () => {
    renderWithQuery(<DocumentTypeSummary documentId={41} currentType="unknown" />);
    expect(screen.getByText("· Procedural & Other")).toBeVisible();
    expect(screen.queryByText(/%$/)).toBeNull();
    expect(screen.queryByTitle(/Classification method/)).toBeNull();
  });

  it("gives a read-only user the line without the toggle", () => {
    access.readOnly = true;
    renderWithQuery(
      <DocumentTypeSummary documentId={41} currentType="complaint" confidence={0.9} />,
    );
    expect(screen.getByText("Complaint")).toBeVisible();
    expect(screen.queryByRole("button", TOGGLE)).toBeNull();
  });

  it("opens the corrector under the line, closes it on cancel and after a correction", async () => {
    server.use(
      http.patch("*/api/pipeline/document/41/type", () =>
        HttpResponse.json({ intelligence_deleted: {}, reextraction_scheduled: false }),
      ),
    );
    const onCorrected = vi.fn();
    renderWithQuery(
      <>
        <DocumentTypeSummary
          documentId={41}
          currentType="complaint"
          alternatives={[{ document_type: "summons", confidence: 0.4 }]}
          onCorrected={onCorrected}
        />
        <Toaster />
      </>,
    );
    const toggle = screen.getByRole("button", TOGGLE);
    expect(toggle).toHaveAttribute("aria-pressed", "false");
    await userEvent.click(toggle);
    expect(toggle).toHaveAttribute("aria-pressed", "true");
    await userEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(screen.queryByRole("dialog")).toBeNull();

    await userEvent.click(toggle);
    await userEvent.click(screen.getByRole("option", { name: /Summons/ }));
    await waitFor(() => expect(onCorrected).toHaveBeenCalledWith("summons"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(await screen.findByText("Set to Summons.")).toBeVisible();
  });
});

function CaseProbe() {
  const { data } = useQuery(caseDetailQuery(12));
  return <p>{data ? "case loaded" : "case loading"}</p>;
}

describe("DocumentTypeFooter", () => {
  it("re-reads the case after a correction and shows the chosen type until the record has it", async () => {
    let caseReads = 0;
    server.use(
      http.patch("*/api/pipeline/document/41/type", () =>
        HttpResponse.json({ intelligence_deleted: { facts: 2 }, reextraction_scheduled: true }),
      ),
      http.get("*/api/cases/12", () => {
        caseReads += 1;
        return HttpResponse.json({ id: 12, documents: [] });
      }),
      http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
    );
    const record = {
      id: 41,
      document_type: null,
      ai_doc_class: "complaint",
      classification_confidence: 0.93,
      classification_method: "llm",
      classification_alternatives: [{ document_type: "verified_complaint", confidence: 0.5 }],
    };
    const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const page = (document: Record<string, unknown>) => (
      <QueryClientProvider client={client}>
        <CaseProbe />
        <DocumentTypeFooter document={document} />
        <Toaster />
      </QueryClientProvider>
    );
    const { rerender } = render(page(record));
    expect(await screen.findByText("case loaded")).toBeVisible();
    expect(caseReads).toBe(1);
    expect(screen.getByText("93%")).toHaveAttribute("data-tone", "high");
    expect(screen.getByText("LLM")).toBeVisible();

    await userEvent.click(screen.getByRole("button", TOGGLE));
    await userEvent.click(screen.getByRole("option", { name: /Verified Complaint/ }));
    expect(
      await screen.findByText(
        "Set to Verified Complaint. 2 derived intelligence rows cleared for rebuild. Re-extraction queued.",
      ),
    ).toBeVisible();
    await waitFor(() => expect(caseReads).toBe(2));
    expect(screen.getByText("Verified Complaint", { selector: "strong" })).toBeVisible();
    expect(screen.queryByText("93%")).toBeNull();
    expect(screen.queryByText("LLM")).toBeNull();

    rerender(
      page({
        ...record,
        document_type: "verified_complaint",
        classification_confidence: 1,
        classification_method: "manual",
      }),
    );
    expect(screen.getByText("Verified Complaint", { selector: "strong" })).toBeVisible();
    expect(screen.getByText("100%")).toBeVisible();
    expect(screen.getByText("manual")).toBeVisible();
  });
});
