import type { ChatMessage } from "../stores/chatTypes";
import { sourceUse } from "../utils/answerLines";

/** Sources that were not used, the hit state's warning and the answer's provenance receipt. */
export function SourceUseNotice({ message }: { message: ChatMessage }) {
  const use = sourceUse(message);
  if (!use) return null;
  return (
    <div className="mt-2 space-y-1 text-[11px] text-ink-600">
      {use.lines.map((line) => (
        <p key={line} className="text-partial">
          {line}
        </p>
      ))}
      {use.receipt ? (
        <details>
          <summary className="cursor-pointer text-ink-500">Receipt</summary>
          <div className="mt-1 font-mono text-[10px] text-ink-600">
            {use.receipt.map((line) => (
              <div key={line}>{line}</div>
            ))}
          </div>
        </details>
      ) : null}
    </div>
  );
}
