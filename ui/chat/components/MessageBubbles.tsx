import { memo, useCallback, useEffect } from "react";
import { useChatStore } from "../stores/chatStore";
import type { ChatMessage } from "../stores/chatTypes";
import type { CitationRecord } from "../utils/evidenceTrace";
import { AnswerBody, type DocClick } from "./AnswerBody";
import { AnswerFooter } from "./AnswerFooter";
import { PromoteToCaseFile } from "./PromoteToCaseFile";
import { SourceUseNotice } from "./SourceUseNotice";
import { StreamingAnswer } from "./StreamingAnswer";

const STAGES: Record<string, string> = {
  assembling_context: "Assembling context…",
  querying_model: "Querying model…",
  streaming_response: "Streaming…",
};

export const stageLabel = (stage: string | null) =>
  stage && Object.hasOwn(STAGES, stage) ? STAGES[stage] : "Thinking…";

const bubble = "max-w-[92%] rounded-lg px-3 py-2 text-sm";

export const UserBubble = memo(function UserBubble({ message }: { message: ChatMessage }) {
  return (
    <div className="flex justify-end">
      <div className={`${bubble} whitespace-pre-wrap bg-ink-900 text-ink-fill-foreground`}>
        {message.content}
      </div>
    </div>
  );
});

interface AnswerBubbleProps {
  message: ChatMessage;
  caseId?: number | string | null;
  onDocClick: (message: ChatMessage, documentId: number | string, citation: CitationRecord) => void;
  onSelect: (message: ChatMessage) => void;
}

export const AnswerBubble = memo(function AnswerBubble({
  message,
  caseId,
  onDocClick,
  onSelect,
}: AnswerBubbleProps) {
  const click: DocClick = useCallback(
    (id, citation) => onDocClick(message, id, citation),
    [onDocClick, message],
  );
  return (
    <div className="flex justify-start">
      <div
        data-answer={message.id}
        className={`${bubble} border border-paper-border bg-paper text-ink-900`}
        onClick={() => {
          if ((message.citations?.length ?? 0) > 0) onSelect(message);
        }}
      >
        <AnswerBody text={message.content ?? ""} citations={message.citations} onDocClick={click} />
        <AnswerFooter message={message} />
        <SourceUseNotice message={message} />
        <PromoteToCaseFile message={message} caseId={caseId} />
      </div>
    </div>
  );
});

interface ProgressBubbleProps {
  /** Called after every change of the text or stage, to keep the list scrolled to its end. */
  onGrow: () => void;
}

/** The answer in progress; the only part of the list that redraws per token. */
export function ProgressBubble({ onGrow }: ProgressBubbleProps) {
  const text = useChatStore((s) => s.streamingText);
  const stage = useChatStore((s) => s.status);
  const activity = useChatStore((s) => s.siloActivity);
  const silos = useChatStore((s) => s.availableSilos);
  useEffect(() => onGrow(), [text, stage, onGrow]);
  const siloName = (slug: string) => silos.find((s) => s.slug === slug)?.name ?? slug;
  return (
    <div className="flex justify-start">
      <div className={`${bubble} border border-paper-border bg-paper text-ink-900`}>
        {activity.map((a, i) => (
          <p key={`${a.silo}-${a.tool}-${i}`} className="text-[11px] text-ink-500">
            {`${siloName(a.silo)} ${a.status === "running" ? "querying…" : a.summary || "done"}`}
          </p>
        ))}
        {text ? (
          <StreamingAnswer text={text} />
        ) : (
          <p className="flex items-center gap-2 text-ink-600">
            <span
              className="inline-block h-2 w-2 animate-pulse rounded-full bg-accent"
              aria-hidden="true"
            />
            {stageLabel(stage)}
          </p>
        )}
      </div>
    </div>
  );
}
