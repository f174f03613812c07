import type { ChatMessage } from "../stores/chatTypes";
import { footerParts, hasFooter } from "../utils/answerLines";

/** Scope, silos consulted and model of an answer. */
export function AnswerFooter({ message }: { message: ChatMessage }) {
  if (!hasFooter(message)) return null;
  const parts = footerParts(message);
  return (
    <p className="mt-2 flex flex-wrap gap-x-2 text-[11px] text-ink-500">
      {parts.map((part, i) => (
        <span key={i} title={part.title}>
          {i > 0 ? "· " : ""}
          {part.text}
        </span>
      ))}
    </p>
  );
}
