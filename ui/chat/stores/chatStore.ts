import { create } from "zustand";
import type {
  CorrectionProposal,
  DoneEvent,
  RouteEvent,
  SiloActivity,
  SiloRecord,
  StatusEvent,
  StoredMessage,
} from "../api/types";
import type { ChatMessage, ChatState, ProposalState, ScopeMode } from "./chatTypes";

export const STOPPED_MARKER = "[Answer interrupted — stopped before completion.]";
export const CLOSED_MARKER = "[Answer interrupted — the panel was closed before completion.]";
export const FAILED_MARKER = "[Answer interrupted before completion.]";

export interface ChatActions {
  setDraft: (key: string, text: string) => void;
  setSurfaceScope: (key: string, mode: ScopeMode) => void;
  bankPartialAnswer: (reason?: string) => void;
  stashThread: (key: string) => void;
  restoreThread: (key: string) => void;
  addUserMessage: (text: string) => void;
  startStreaming: () => void;
  setAvailableSilos: (silos: unknown) => void;
  toggleSilo: (slug: string) => void;
  addSiloActivity: (record: SiloActivity) => void;
  addCorrectionProposal: (record: CorrectionProposal) => void;
  setProposalState: (proposalId: unknown, state: ProposalState, error?: string | null) => void;
  appendToken: (text: string) => void;
  setStatus: (record: StatusEvent) => void;
  setRoute: (record: RouteEvent) => void;
  finishStreaming: (record: DoneEvent) => void;
  setError: (error: unknown) => void;
  setConversationId: (id: string | null) => void;
  loadConversation: (messages: readonly StoredMessage[], conversationId: string) => void;
  clearChat: () => void;
}

export type ChatStore = ChatState & ChatActions;

export const initialChatState = (): ChatState => ({
  messages: [],
  conversationId: null,
  isStreaming: false,
  streamingText: "",
  status: null,
  route: null,
  followUps: [],
  error: null,
  availableSilos: [],
  armedSilos: [],
  siloActivity: [],
  drafts: {},
  threadCache: {},
  surfaceScopes: {},
});

const list = <T>(value: T[] | null | undefined): T[] => (Array.isArray(value) ? value : []);
const orNull = <T>(value: T | null | undefined): T | null => (value === undefined ? null : value);

function finishedAnswer(done: DoneEvent): ChatMessage {
  return {
    role: "assistant",
    content: done.full_text ?? "",
    id: `a-${Date.now()}`,
    model: done.model,
    route: done.route,
    citations: list(done.citations),
    silosUsed: list(done.silos_used),
    scopedDocumentIds: list(done.scoped_document_ids),
    responseScope: orNull(done.response_scope),
    effectiveDocumentIds: list(done.effective_document_ids),
    sourceHitState: orNull(done.source_hit_state),
    scopeDisclosure: orNull(done.scope_disclosure),
    receipt: orNull(done.receipt),
    sourceConversationId: orNull(done.conversation_id),
    sourceMessageId: orNull(done.assistant_message_id),
  };
}

function storedMessage(m: StoredMessage, index: number, conversationId: string): ChatMessage {
  const role = m.role ?? "";
  const receipt = m.receipt && typeof m.receipt === "object" ? m.receipt : null;
  const r = (receipt ?? {}) as Record<string, unknown>;
  return {
    role,
    content: m.content ?? "",
    id: m.id ? m.id : `${role.charAt(0)}-${index}`,
    model: m.model,
    citations: list(m.citations),
    receipt,
    responseScope: (r.response_scope as string | undefined) ?? null,
    effectiveDocumentIds: list(r.effective_document_ids as ChatMessage["effectiveDocumentIds"]),
    sourceHitState: (r.source_hit_state as string | undefined) ?? null,
    scopeDisclosure: (r.scope_disclosure as ChatMessage["scopeDisclosure"]) ?? null,
    sourceConversationId: conversationId,
    sourceMessageId: role === "assistant" && m.id ? m.id : null,
  };
}

const idle = { isStreaming: false, streamingText: "", status: null } as const;

/** The assistant chat's in-memory state, one per running interface; nothing is persisted. */
export const useChatStore = create<ChatStore>()((set, get) => ({
  ...initialChatState(),

  setDraft: (key, text) => set((s) => ({ drafts: { ...s.drafts, [key]: text } })),

  setSurfaceScope: (key, mode) =>
    set((s) => ({ surfaceScopes: { ...s.surfaceScopes, [key]: mode } })),

  bankPartialAnswer: (reason = "closed") => {
    const s = get();
    if (!s.isStreaming) return;
    const partial = s.streamingText.trim();
    const marker = reason === "stopped" ? STOPPED_MARKER : CLOSED_MARKER;
    const banked: ChatMessage[] = partial
      ? [
          {
            role: "assistant",
            content: `${partial}\n\n${marker}`,
            id: `a-${Date.now()}`,
            citations: [],
            interrupted: true,
          },
        ]
      : [];
    set({ ...idle, siloActivity: [], messages: [...s.messages, ...banked] });
  },

  stashThread: (key) =>
    set((s) => ({
      threadCache: {
        ...s.threadCache,
        [key]: { messages: s.messages, conversationId: s.conversationId, followUps: s.followUps },
      },
    })),

  restoreThread: (key) =>
    set((s) => {
      const parked = s.threadCache[key];
      return {
        messages: parked?.messages ?? [],
        conversationId: parked?.conversationId ?? null,
        followUps: parked?.followUps ?? [],
        ...idle,
        route: null,
        error: null,
        siloActivity: [],
      };
    }),

  addUserMessage: (text) =>
    set((s) => ({
      messages: [...s.messages, { role: "user", content: text, id: `u-${Date.now()}` }],
      error: null,
    })),

  startStreaming: () =>
    set({
      isStreaming: true,
      streamingText: "",
      status: "assembling_context",
      followUps: [],
      error: null,
      siloActivity: [],
    }),

  setAvailableSilos: (silos) => {
    const catalogue = Array.isArray(silos) ? (silos as SiloRecord[]) : [];
    const active = new Set(
      catalogue.filter((silo) => silo?.active === true).map((silo) => silo.slug),
    );
    set((s) => ({
      availableSilos: catalogue,
      armedSilos: s.armedSilos.filter((slug) => active.has(slug)),
    }));
  },

  toggleSilo: (slug) =>
    set((s) => ({
      armedSilos: s.armedSilos.includes(slug)
        ? s.armedSilos.filter((x) => x !== slug)
        : [...s.armedSilos, slug],
    })),

  addSiloActivity: (record) =>
    set((s) => ({
      siloActivity: [
        ...s.siloActivity.filter(
          (a) => !(a.silo === record.silo && a.tool === record.tool && a.status === "running"),
        ),
        record,
      ],
    })),

  addCorrectionProposal: (record) => {
    const id = record?.proposal_id;
    if (id === undefined || id === null || id === "") return;
    const messageId = `p-${id}`;
    if (get().messages.some((m) => m.id === messageId)) return;
    set((s) => ({
      messages: [
        ...s.messages,
        {
          role: "proposal",
          id: messageId,
          proposal: record,
          proposalState: "pending",
          proposalError: null,
        },
      ],
    }));
  },

  setProposalState: (proposalId, state, error = null) =>
    set((s) => ({
      messages: s.messages.map((m) =>
        m.role === "proposal" && m.proposal?.proposal_id === proposalId
          ? { ...m, proposalState: state, proposalError: error }
          : m,
      ),
    })),

  appendToken: (text) => set((s) => ({ streamingText: s.streamingText + text })),

  setStatus: (record) => set({ status: record?.stage ?? null }),

  setRoute: (record) => set({ route: record }),

  finishStreaming: (done) =>
    set((s) => ({
      ...idle,
      siloActivity: [],
      messages: [...s.messages, finishedAnswer(done)],
      conversationId: done.conversation_id ? done.conversation_id : s.conversationId,
      followUps: list(done.follow_up_suggestions),
    })),

  setError: (error) => {
    const s = get();
    const own = (error as { message?: unknown } | null)?.message;
    const message = typeof own === "string" && own !== "" ? own : String(error);
    const partial = s.streamingText.trim();
    const extra: ChatMessage[] = [];
    if (partial) {
      const route = s.route;
      const failed: ChatMessage = {
        role: "assistant",
        content: `${partial}\n\n${FAILED_MARKER}`,
        id: `a-${Date.now()}`,
        route: route?.route,
        citations: [],
      };
      if (route?.provider && route?.model) failed.model = `${route.provider}/${route.model}`;
      extra.push(failed);
    }
    set({ ...idle, error: message, messages: [...s.messages, ...extra] });
  },

  setConversationId: (id) => set({ conversationId: id }),

  loadConversation: (messages, conversationId) =>
    set({
      messages: list(messages as StoredMessage[]).map((m, i) =>
        storedMessage(m, i, conversationId),
      ),
      conversationId,
      followUps: [],
      error: null,
    }),

  clearChat: () =>
    set({
      messages: [],
      conversationId: null,
      ...idle,
      route: null,
      error: null,
      followUps: [],
      siloActivity: [],
    }),
}));
