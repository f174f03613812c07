import { MessageSquare } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { SiloRecord } from "../api/types";
import { useChatStore } from "../stores/chatStore";
import type { ChatMessage } from "../stores/chatTypes";
import { citationKey, type CitationRecord } from "../utils/evidenceTrace";
import { filterSuggestions } from "../utils/suggestions";
import type { DocClick } from "./AnswerBody";
import { CorrectionProposalCard } from "./CorrectionProposalCard";
import { AnswerBubble, ProgressBubble, UserBubble } from "./MessageBubbles";
import { SiloInspector } from "./SiloInspector";
import { SourceIndex } from "./SourceIndex";

const STARTERS = [
  "Give me the case posture",
  "Show the key evidence",
  "What should I verify first?",
];

interface ChatMessageListProps {
  onFollowUp: (text: string) => void;
  onDocClick: DocClick;
  compact?: boolean;
  caseId?: number | string | null;
}

/** The conversation: scope strip, messages, the answer in progress, follow-ups and sources. */
export function ChatMessageList({
  onFollowUp,
  onDocClick,
  compact = false,
  caseId,
}: ChatMessageListProps) {
  const messages = useChatStore((s) => s.messages);
  const isStreaming = useChatStore((s) => s.isStreaming);
  const followUps = useChatStore((s) => s.followUps);
  const error = useChatStore((s) => s.error);
  const silos = useChatStore((s) => s.availableSilos);
  const armed = useChatStore((s) => s.armedSilos);
  const [selected, setSelected] = useState<{
    count: number;
    id: string | null;
    key: string | null;
  }>({
    count: 0,
    id: null,
    key: null,
  });
  const [inspecting, setInspecting] = useState<SiloRecord | null>(null);
  const end = useRef<HTMLDivElement>(null);

  // A new message clears the selection and the focused citation.
  const current =
    selected.count === messages.length ? selected : { count: messages.length, id: null, key: null };

  const scrollToEnd = useCallback(() => {
    end.current?.scrollIntoView?.({ behavior: "smooth", block: "end" });
  }, []);
  useEffect(scrollToEnd, [messages, scrollToEnd]);

  const indexed = useMemo(() => {
    const withCitations = messages.filter(
      (m) => m.role === "assistant" && (m.citations?.length ?? 0) > 0,
    );
    return (
      withCitations.find((m) => m.id === current.id) ??
      withCitations[withCitations.length - 1] ??
      null
    );
  }, [messages, current.id]);

  const armedSilos = silos.filter((s) => armed.includes(s.slug));
  const count = messages.length;
  const select = useCallback(
    (m: ChatMessage) => setSelected({ count, id: m.id, key: null }),
    [count],
  );
  const docClick = useCallback(
    (m: ChatMessage, id: number | string, citation: CitationRecord) => {
      setSelected({ count, id: m.id, key: citationKey(citation) || null });
      onDocClick(id, citation);
    },
    [count, onDocClick],
  );
  const suggestions = isStreaming ? [] : filterSuggestions(followUps);
  const empty = messages.length === 0 && !isStreaming;

  return (
    <div className="flex min-h-0 flex-1 flex-col">
      <div className="flex items-center gap-1.5 border-b border-hairline-pane px-3 py-1.5 text-[11px] text-ink-600">
        <span className="font-semibold">Scope</span>
        <span className="rounded bg-bg-muted px-1.5 py-0.5">Entire Case File</span>
        {armedSilos.map((s) => (
          <button
            key={s.slug}
            type="button"
            title={`Click to inspect ${s.name} extracted intelligence`}
            onClick={() => setInspecting(s)}
            className="rounded bg-accent-soft px-1.5 py-0.5 text-accent"
          >
            {s.name}
          </button>
        ))}
        <span className="ml-auto">{`${armed.length} armed ${armed.length === 1 ? "silo" : "silos"}`}</span>
      </div>
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto px-3 py-3">
        {empty ? (
          <div className="flex flex-col items-center gap-2 py-10 text-center text-ink-600">
            <MessageSquare size={28} aria-hidden="true" className="text-ink-500" />
            <p className="font-semibold text-ink-900">Tarsel Intelligence.</p>
            <p className="text-sm">
              {compact ? "Ask about this case file" : "Open a case or ask across the portfolio"}
            </p>
            {compact ? (
              <div className="mt-2 flex flex-wrap justify-center gap-1.5">
                {STARTERS.map((text) => (
                  <button
                    key={text}
                    type="button"
                    onClick={() => onFollowUp(text)}
                    className="rounded-full border border-hairline-input px-2.5 py-1 text-xs hover:bg-bg-hover"
                  >
                    {text}
                  </button>
                ))}
              </div>
            ) : null}
          </div>
        ) : null}
        {messages.map((m) =>
          m.role === "user" ? (
            <UserBubble key={m.id} message={m} />
          ) : m.role === "proposal" ? (
            <CorrectionProposalCard
              key={m.id}
              message={m}
              caseId={caseId}
              onDocClick={onDocClick}
            />
          ) : (
            <AnswerBubble
              key={m.id}
              message={m}
              caseId={caseId}
              onDocClick={docClick}
              onSelect={select}
            />
          ),
        )}
        {isStreaming ? <ProgressBubble onGrow={scrollToEnd} /> : null}
        {suggestions.length > 0 ? (
          <div className="flex flex-wrap gap-1.5">
            {suggestions.map((text) => (
              <button
                key={text}
                type="button"
                onClick={() => onFollowUp(text)}
                className="rounded-full border border-hairline-input px-2.5 py-1 text-left text-xs text-ink-700 hover:bg-bg-hover"
              >
                {text}
              </button>
            ))}
          </div>
        ) : null}
        {error ? (
          <div className="flex justify-start">
            <div
              role="alert"
              className="max-w-[92%] rounded-lg border border-denied bg-denied-faint px-3 py-2 text-sm text-denied"
            >
              {error}
            </div>
          </div>
        ) : null}
        <div ref={end} />
      </div>
      {indexed ? (
        <SourceIndex
          key={indexed.id}
          citations={indexed.citations}
          onDocClick={onDocClick}
          initiallyOpen={false}
          focusedKey={indexed.id === current.id ? current.key : null}
          caseId={caseId}
        />
      ) : null}
      <SiloInspector
        open={inspecting !== null}
        silo={inspecting}
        caseId={caseId}
        onClose={() => setInspecting(null)}
        onAskSilo={(q) => {
          setInspecting(null);
          onFollowUp(q);
        }}
      />
    </div>
  );
}
