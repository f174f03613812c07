import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { initialChatState, useChatStore } from "../stores/chatStore";
import { ChatMessageList } from "./ChatMessageList";

vi.mock("@/core/frame/guards", () => ({
  useReadOnly: () => ({ readOnly: false, roleLoading: false }),
}));

const citations = [
  {
    document_id: 5,
    chunk_index: 0,
    page: 1,
    filename: "report.pdf",
    document_type: "accident_report",
    quote: "The plank shifted under the worker while he carried conduit across the landing.",
    evidence_trace: { trace_status: "chunk_explicit", assertion_text: "The plank shifted." },
  },
  { document_id: 8, filename: "letter.pdf", evidence_trace: { trace_status: "document_only" } },
];

beforeEach(() => {
  useChatStore.setState({
    ...initialChatState(),
    messages: [
      { role: "user", id: "u-1", content: "What happened?" },
      {
        role: "assistant",
        id: "a-1",
        content: "It shifted [Doc #5 ch.0 p.1] per [Doc #8].",
        citations,
      },
    ],
    followUps: ["What changed since the briefing?", "Show the key evidence"],
  });
});

function renderList(onDocClick = vi.fn()) {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <ChatMessageList compact caseId={12} onDocClick={onDocClick} onFollowUp={() => {}} />
    </QueryClientProvider>,
  );
  return onDocClick;
}

describe("ChatMessageList", () => {
  it("opens the Source Index on the citation pressed in the answer", () => {
    const onDocClick = renderList();
    const index = screen.getByRole("region", { name: "Source Index" });
    expect(
      within(index).getByRole("button", { name: /^Source Index · 2 · 1\/2 located · 1 direct$/ }),
    ).toBeTruthy();
    expect(within(index).queryByText("Checked claim:")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "#5 ch.0 p.1" }));
    expect(onDocClick).toHaveBeenCalledWith(5, citations[0]);
    expect(within(index).getByText("Checked claim:")).toBeTruthy();
    expect(
      within(index).getByText(
        "“The plank shifted under the worker while he carried conduit across the landing.”",
      ),
    ).toBeTruthy();
  });

  it("lists documents needing review first and filters to them", () => {
    renderList();
    const index = screen.getByRole("region", { name: "Source Index" });
    const groupNames = () =>
      within(index)
        .getAllByRole("listitem")
        .filter((li) => li.parentElement?.parentElement === index)
        .map((g) => g.textContent?.split(" ")[0]);
    fireEvent.click(within(index).getByRole("button", { name: /^Source Index/ }));
    expect(groupNames()).toEqual(["letter.pdf", "report.pdf"]);
    fireEvent.click(within(index).getByRole("button", { name: "1 need review" }));
    expect(groupNames()).toEqual(["letter.pdf"]);
  });

  it("offers only the follow-ups that pass the filter", () => {
    renderList();
    expect(screen.getByRole("button", { name: "Show the key evidence" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "What changed since the briefing?" })).toBeNull();
  });
});
