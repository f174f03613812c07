import type {
  CorrectionProposal,
  DocumentId,
  ProvenanceReceipt,
  RouteEvent,
  ScopeDisclosure,
  SiloActivity,
  SiloRecord,
} from "../api/types";
import type { CitationRecord } from "../utils/evidenceTrace";

export type ProposalState =
  "pending" | "confirming" | "confirmed" | "dismissed" | "unavailable" | "error";

/** One entry of the conversation: a question, an answer (finished, partial or loaded) or a proposal. */
export interface ChatMessage {
  role: "user" | "assistant" | "proposal" | string;
  id: string;
  content?: string;
  model?: string | null;
  route?: string | null;
  citations?: CitationRecord[];
  silosUsed?: string[];
  scopedDocumentIds?: DocumentId[];
  responseScope?: string | null;
  effectiveDocumentIds?: DocumentId[];
  sourceHitState?: string | null;
  scopeDisclosure?: ScopeDisclosure | null;
  receipt?: ProvenanceReceipt | null;
  sourceConversationId?: string | null;
  sourceMessageId?: string | null;
  interrupted?: boolean;
  proposal?: CorrectionProposal;
  proposalState?: ProposalState;
  proposalError?: string | null;
}

export type ScopeMode = "case" | "docs" | "portfolio";

export interface ParkedThread {
  messages: ChatMessage[];
  conversationId: string | null;
  followUps: string[];
}

export interface ChatState {
  messages: ChatMessage[];
  conversationId: string | null;
  isStreaming: boolean;
  streamingText: string;
  status: string | null;
  route: RouteEvent | null;
  followUps: string[];
  error: string | null;
  availableSilos: SiloRecord[];
  armedSilos: string[];
  siloActivity: SiloActivity[];
  drafts: Record<string, string>;
  threadCache: Record<string, ParkedThread>;
  surfaceScopes: Record<string, ScopeMode>;
}
