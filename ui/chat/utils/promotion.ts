import type { ChatMessage } from "../stores/chatTypes";
import { toPositiveId } from "@/core/cases/positiveId";

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

const isPositiveInt = (v: unknown): v is number =>
  typeof v === "number" && Number.isSafeInteger(v) && v > 0;
const isRecord = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

function distinctPositiveIds(value: unknown): value is number[] {
  return Array.isArray(value) && value.every(isPositiveInt) && new Set(value).size === value.length;
}

function validLocator(entry: unknown): boolean {
  if (!isRecord(entry) || !isPositiveInt(entry.document_id)) return false;
  const chunk = entry.chunk_index;
  const page = entry.claimed_page;
  const chunkOk =
    chunk === undefined || (typeof chunk === "number" && Number.isSafeInteger(chunk) && chunk >= 0);
  return chunkOk && (page === undefined || isPositiveInt(page));
}

/**
 * Whether an answer may be filed as a case note: a modeled, case-scoped answer whose receipt
 * names exactly the surface's case and whose source ids identify a stored answer.
 */
export function canPromote(message: ChatMessage, surfaceCaseId: unknown): boolean {
  const caseId = toPositiveId(surfaceCaseId);
  if (caseId === null || message.role !== "assistant") return false;
  if (typeof message.content !== "string" || message.content.trim() === "") return false;
  const model = message.model;
  if (typeof model !== "string" || model === "" || model.trim() !== model) return false;
  if (
    typeof message.sourceConversationId !== "string" ||
    !UUID_V4.test(message.sourceConversationId)
  ) {
    return false;
  }
  if (typeof message.sourceMessageId !== "string" || !UUID_V4.test(message.sourceMessageId))
    return false;
  const r = message.receipt;
  if (!isRecord(r)) return false;
  if (r.schema !== "chat_provenance.v1" || r.record_type !== "modeled") return false;
  if (r.response_scope !== "within_case" && r.response_scope !== "selected_documents") return false;
  if (r.source_hit_state !== "cited" && r.source_hit_state !== "uncited") return false;
  if (r.decision_code !== undefined && r.decision_code !== null) return false;
  if (r.case_id !== caseId) return false;
  const contributing = r.contributing_case_ids;
  if (!Array.isArray(contributing) || contributing.length !== 1 || contributing[0] !== caseId)
    return false;
  if (
    !distinctPositiveIds(r.effective_document_ids) ||
    !distinctPositiveIds(r.cited_document_ids)
  ) {
    return false;
  }
  if (r.response_scope === "selected_documents") {
    const effective = new Set(r.effective_document_ids);
    if (effective.size === 0 || !r.cited_document_ids.every((id) => effective.has(id)))
      return false;
  }
  return Array.isArray(r.locators) && r.locators.every(validLocator);
}

const idList = (ids: unknown) =>
  Array.isArray(ids) && ids.length > 0 ? ids.map((id) => `#${id}`).join(" ") : "none";

/** The note body: the answer, then its provenance lines. */
export function promotionContent(message: ChatMessage): string {
  const r = (message.receipt ?? {}) as Record<string, unknown>;
  const lines = [
    "---",
    "Promoted from Ask Merid — ad hoc chat scope, not a sealed snapshot.",
    `Scope: ${r.response_scope} · case ${r.case_id}`,
    `Sources considered: ${idList(r.effective_document_ids)}`,
    `Cited: ${idList(r.cited_document_ids)}`,
    `Model: ${message.model}`,
  ];
  return `${message.content}\n\n${lines.join("\n")}`;
}
