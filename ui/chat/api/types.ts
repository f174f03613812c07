import type { CitationRecord } from "../utils/evidenceTrace";

export type DocumentId = number | string;

export interface StatusEvent {
  stage?: string | null;
  context_tokens?: number | null;
}

export interface RouteEvent {
  route?: string | null;
  provider?: string | null;
  model?: string | null;
}

export interface SiloActivity {
  silo: string;
  tool: string;
  status: string;
  summary?: string | null;
}

export interface CorrectionProposal {
  proposal_id?: string | number | null;
  field?: string | null;
  current_value?: unknown;
  corrected_value?: unknown;
  source_document_id?: number | null;
  source_quote?: string | null;
  rationale?: string | null;
}

export interface ScopeDisclosure {
  rejected_count?: number | null;
  non_operative_count?: number | null;
  empty_text_document_ids?: DocumentId[] | null;
  budget_omitted_document_ids?: DocumentId[] | null;
}

export interface ReceiptLocator {
  document_id?: unknown;
  chunk_index?: unknown;
  claimed_page?: unknown;
}

/** Provenance receipt of an answer, as the service computed it from what was used. */
export interface ProvenanceReceipt {
  schema?: unknown;
  record_type?: unknown;
  response_scope?: unknown;
  source_hit_state?: unknown;
  decision_code?: unknown;
  case_id?: unknown;
  contributing_case_ids?: unknown;
  effective_document_ids?: unknown;
  cited_document_ids?: unknown;
  locators?: unknown;
  answer_sha256?: unknown;
}

export interface DoneEvent {
  full_text?: string;
  model?: string | null;
  route?: string | null;
  citations?: CitationRecord[] | null;
  silos_used?: string[] | null;
  scoped_document_ids?: DocumentId[] | null;
  response_scope?: string | null;
  effective_document_ids?: DocumentId[] | null;
  source_hit_state?: string | null;
  scope_disclosure?: ScopeDisclosure | null;
  receipt?: ProvenanceReceipt | null;
  conversation_id?: string | null;
  assistant_message_id?: string | null;
  follow_up_suggestions?: string[] | null;
  context_tokens?: number | null;
}

export interface StoredMessage {
  role?: string;
  content?: string;
  id?: string | null;
  model?: string | null;
  citations?: CitationRecord[] | null;
  receipt?: ProvenanceReceipt | null;
}

export interface StoredConversation {
  messages?: StoredMessage[] | null;
}

export interface SiloRecord {
  slug: string;
  name: string;
  description?: string | null;
  active?: boolean;
}

export type ResponseMode = "targeted" | "full";
