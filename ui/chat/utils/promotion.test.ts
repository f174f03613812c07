import { describe, expect, it } from "vitest";
import type { ChatMessage } from "../stores/chatTypes";
import { canPromote, promotionContent } from "./promotion";

const CONV = "0b4e7c1a-9d2f-4c3b-8a1e-5f6d7e8f9a0b";
const MSG = "1c2d3e4f-5a6b-4c7d-9e8f-0a1b2c3d4e5f";

const receipt = {
  schema: "chat_provenance.v1",
  record_type: "modeled",
  response_scope: "within_case",
  source_hit_state: "cited",
  case_id: 42,
  contributing_case_ids: [42],
  effective_document_ids: [3, 5],
  cited_document_ids: [5],
  locators: [{ document_id: 5, chunk_index: 0, claimed_page: 2 }, { document_id: 3 }],
  answer_sha256: "abcdef0123456789",
};

const answer: ChatMessage = {
  role: "assistant",
  id: "a-1",
  content: "The worker fell [Doc #5 p.2].",
  model: "extractive-v1",
  sourceConversationId: CONV,
  sourceMessageId: MSG,
  receipt,
};

const withReceipt = (patch: Record<string, unknown>): ChatMessage => ({
  ...answer,
  receipt: { ...receipt, ...patch },
});

describe("canPromote", () => {
  it("accepts a modeled, case-scoped answer of this case, by number or canonical text", () => {
    expect(canPromote(answer, 42)).toBe(true);
    expect(canPromote(answer, "42")).toBe(true);
    expect(canPromote(withReceipt({ decision_code: null, source_hit_state: "uncited" }), 42)).toBe(
      true,
    );
  });

  it.each<[string, ChatMessage, unknown]>([
    ["no case on the surface", answer, undefined],
    ["a case text that is not canonical", answer, "042"],
    ["another case", answer, 41],
    ["a user message", { ...answer, role: "user" }, 42],
    ["blank content", { ...answer, content: "  " }, 42],
    ["a model with spaces around it", { ...answer, model: " m " }, 42],
    ["no model", { ...answer, model: null }, 42],
    ["an upper-case message id", { ...answer, sourceMessageId: MSG.toUpperCase() }, 42],
    [
      "a version-1 conversation id",
      { ...answer, sourceConversationId: "0b4e7c1a-9d2f-1c3b-8a1e-5f6d7e8f9a0b" },
      42,
    ],
    ["no receipt", { ...answer, receipt: null }, 42],
    ["another schema", withReceipt({ schema: "chat_provenance.v2" }), 42],
    ["a record type other than modeled", withReceipt({ record_type: "extractive" }), 42],
    ["portfolio scope", withReceipt({ response_scope: "cross_portfolio" }), 42],
    ["no usable sources", withReceipt({ source_hit_state: "no_usable_sources" }), 42],
    ["a decision code", withReceipt({ decision_code: "refused" }), 42],
    ["a case id as text", withReceipt({ case_id: "42" }), 42],
    ["two contributing cases", withReceipt({ contributing_case_ids: [42, 43] }), 42],
    ["repeated document ids", withReceipt({ effective_document_ids: [3, 3] }), 42],
    ["a zero document id", withReceipt({ cited_document_ids: [0] }), 42],
    [
      "selected documents without effective ones",
      withReceipt({
        response_scope: "selected_documents",
        effective_document_ids: [],
        cited_document_ids: [],
      }),
      42,
    ],
    [
      "selected documents citing outside them",
      withReceipt({
        response_scope: "selected_documents",
        effective_document_ids: [3],
        cited_document_ids: [5],
      }),
      42,
    ],
    ["a negative chunk", withReceipt({ locators: [{ document_id: 5, chunk_index: -1 }] }), 42],
    ["a zero page", withReceipt({ locators: [{ document_id: 5, claimed_page: 0 }] }), 42],
    ["locators not a list", withReceipt({ locators: {} }), 42],
  ])("refuses %s", (_name, message, caseId) => {
    expect(canPromote(message, caseId)).toBe(false);
  });
});

describe("promotionContent", () => {
  it("appends the provenance lines", () => {
    expect(promotionContent(withReceipt({ cited_document_ids: [] }))).toBe(
      [
        "The worker fell [Doc #5 p.2].",
        "",
        "---",
        "Promoted from Ask Merid — ad hoc chat scope, not a sealed snapshot.",
        "Scope: within_case · case 42",
        "Sources considered: #3 #5",
        "Cited: none",
        "Model: extractive-v1",
      ].join("\n"),
    );
  });
});
