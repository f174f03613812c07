import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { server } from "@/test/server";
import { initialChatState, useChatStore } from "../stores/chatStore";
import type { ChatMessage } from "../stores/chatTypes";
import { AnswerBody } from "./AnswerBody";
import { CorrectionProposalCard } from "./CorrectionProposalCard";
import { PromoteToCaseFile } from "./PromoteToCaseFile";
import { SourceUseNotice } from "./SourceUseNotice";

vi.mock("@/core/frame/guards", () => ({
  useReadOnly: () => ({ readOnly: false, roleLoading: false }),
}));

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => {
  useChatStore.setState(initialChatState());
  localStorage.clear();
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const wrap = (node: ReactNode) => (
  <QueryClientProvider client={new QueryClient()}>{node}</QueryClientProvider>
);

describe("AnswerBody", () => {
  it("turns document mentions in paragraphs into buttons, not those in headings, cells or code", () => {
    const onDocClick = vi.fn();
    const citation = {
      document_id: 12,
      chunk_index: 3,
      page: 4,
      filename: "ebt.pdf",
      document_type: "ebt_plaintiff",
      document_date: "2021-03-02",
    };
    const text = [
      "## Heading [Doc #7]",
      "",
      "The plank shifted [Doc #12 ch.3 p.4; Doc #15, page 2] and **bold [Doc #9]**. [Docket entry]",
      "",
      "| a |",
      "|---|",
      "| [Doc #8] |",
      "",
      "`[Doc #6]` <b>raw</b>",
    ].join("\n");
    render(<AnswerBody text={text} citations={[citation]} onDocClick={onDocClick} />);
    const buttons = screen.getAllByRole("button").map((b) => b.textContent);
    expect(buttons).toEqual(["#12 ch.3 p.4", "#15 p.2", "#9"]);
    expect(screen.getByRole("heading").textContent).toBe("Heading [Doc #7]");
    expect(screen.getByText("[Doc #8]")).toBeTruthy();
    expect(screen.getByText(/<b>raw<\/b>/)).toBeTruthy();
    expect(screen.getByText("#12 ch.3 p.4").getAttribute("title")).toBe(
      "ebt.pdf · 2021-03-02 · ebt plaintiff",
    );
    fireEvent.click(screen.getByText("#15 p.2"));
    expect(onDocClick).toHaveBeenCalledWith(15, { document_id: 15, chunk_index: null, page: 2 });
  });

  it("empties link addresses with unsafe schemes", () => {
    render(<AnswerBody text="[x](javascript:alert(1)) [y](https://example.com/a)" />);
    const links = screen.getAllByRole("link", { hidden: true });
    expect(links.map((a) => a.getAttribute("href"))).toEqual(["https://example.com/a"]);
  });
});

const CONV = "0b4e7c1a-9d2f-4c3b-8a1e-5f6d7e8f9a0b";
const MSG = "1c2d3e4f-5a6b-4c7d-9e8f-0a1b2c3d4e5f";
const promotable: ChatMessage = {
  role: "assistant",
  id: "a-1",
  content: "Answer.",
  model: "m",
  sourceConversationId: CONV,
  sourceMessageId: MSG,
  receipt: {
    schema: "chat_provenance.v1",
    record_type: "modeled",
    response_scope: "within_case",
    source_hit_state: "cited",
    case_id: 42,
    contributing_case_ids: [42],
    effective_document_ids: [3],
    cited_document_ids: [3],
    locators: [],
  },
};

describe("PromoteToCaseFile", () => {
  it("files the answer with both source ids and reports a replay the second time", async () => {
    const bodies: Record<string, unknown>[] = [];
    server.use(
      http.post("*/api/cases/42/notes", async ({ request }) => {
        bodies.push((await request.json()) as Record<string, unknown>);
        return HttpResponse.json({ id: 1 }, { status: bodies.length === 1 ? 201 : 200 });
      }),
    );
    for (const expected of [
      "Promoted to Case Notes with its provenance record.",
      "Already promoted — Case Notes holds the existing record.",
    ]) {
      const view = render(wrap(<PromoteToCaseFile message={promotable} caseId={42} />));
      fireEvent.click(screen.getByText("Promote to case file"));
      fireEvent.change(screen.getByLabelText("Promoting attorney name"), {
        target: { value: " Dana " },
      });
      fireEvent.click(screen.getByText("Promote"));
      await screen.findByText(expected);
      view.unmount();
    }
    expect(bodies[0]).toMatchObject({
      tag: "strategy",
      author: "Dana",
      source_conversation_id: CONV,
      source_message_id: MSG,
    });
    expect(String(bodies[0].content)).toContain("Scope: within_case · case 42");
    expect(localStorage.getItem("tarsel_note_author")).toBe("Dana");
  });

  it("keeps the form open with the failure", async () => {
    server.use(
      http.post("*/api/cases/42/notes", () =>
        HttpResponse.json({ detail: "Case is closed" }, { status: 409 }),
      ),
    );
    render(wrap(<PromoteToCaseFile message={promotable} caseId={42} />));
    fireEvent.click(screen.getByText("Promote to case file"));
    fireEvent.click(screen.getByText("Promote"));
    expect((await screen.findByRole("alert")).textContent).toBe("Case is closed");
  });

  it("is not offered for another case", () => {
    render(wrap(<PromoteToCaseFile message={promotable} caseId={43} />));
    expect(screen.queryByText("Promote to case file")).toBeNull();
  });
});

describe("CorrectionProposalCard", () => {
  const proposal = {
    proposal_id: "p1",
    field: "assigned_judge",
    current_value: "Hon. A",
    corrected_value: "Hon. B",
    source_document_id: 5,
    source_quote: "q".repeat(100),
    rationale: "r".repeat(70),
  };

  function renderCard() {
    useChatStore.getState().addCorrectionProposal(proposal);
    const Card = () => {
      const message = useChatStore((s) => s.messages[0]);
      return <CorrectionProposalCard message={message} caseId={42} />;
    };
    return render(wrap(<Card />));
  }

  it.each([
    [404, "Correction service not deployed yet."],
    [422, "Bad value"],
  ])("turns a %i into its state", async (status, text) => {
    server.use(
      http.patch("*/api/cases/42/fields", () =>
        HttpResponse.json(status === 422 ? { detail: "Bad value" } : {}, { status }),
      ),
    );
    renderCard();
    expect(screen.getByText("Show detail")).toBeTruthy();
    fireEvent.click(screen.getByText("Confirm correction"));
    await screen.findByText(text);
    if (status === 422) expect(screen.getByText("Retry correction")).toBeTruthy();
  });

  it("sends the correction with its source and shows it confirmed", async () => {
    let body: unknown;
    server.use(
      http.patch("*/api/cases/42/fields", async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ ok: true });
      }),
    );
    renderCard();
    fireEvent.click(screen.getByText("Confirm correction"));
    await screen.findByText("Corrected — assigned judge updated");
    expect(body).toEqual({
      field: "assigned_judge",
      value: "Hon. B",
      source_document_id: 5,
      source_note: proposal.source_quote,
    });
  });
});

describe("SourceUseNotice", () => {
  it("lists what was not used and the receipt", async () => {
    const message: ChatMessage = {
      role: "assistant",
      id: "a",
      sourceHitState: "uncited",
      scopeDisclosure: { rejected_count: 1, empty_text_document_ids: [4, 5] },
      receipt: {
        response_scope: "within_case",
        effective_document_ids: [3],
        cited_document_ids: [],
        answer_sha256: "0123456789abcdef",
      },
    };
    render(<SourceUseNotice message={message} />);
    expect(
      screen.getByText("No source citations support this answer — verify before relying on it."),
    ).toBeTruthy();
    expect(
      screen.getByText("3 selected sources were not used · 1 not in this case · 2 without text"),
    ).toBeTruthy();
    await waitFor(() => expect(screen.getByText("answer: sha256:0123456789ab…")).toBeTruthy());
    expect(screen.getByText("cited: none")).toBeTruthy();
  });
});
