import { ArrowUp, Square } from "lucide-react";
import { useLayoutEffect, useRef, useState } from "react";
import type { ResponseMode } from "../api/types";
import { useChatStore } from "../stores/chatStore";
import { SiloPicker } from "./SiloPicker";

const MODES: { mode: ResponseMode; label: string; hint: string }[] = [
  { mode: "targeted", label: "Targeted", hint: "Direct answer with the key support." },
  { mode: "full", label: "Full", hint: "Broader analysis when depth matters." },
];

interface ChatInputProps {
  onSend: (text: string, mode: ResponseMode) => void;
  onStop: () => void;
  compact?: boolean;
  draftKey?: string;
}

/** The question box with its response mode and the silo toggles. */
export function ChatInput({
  onSend,
  onStop,
  compact = false,
  draftKey = "global",
}: ChatInputProps) {
  const draft = useChatStore((s) => s.drafts[draftKey] ?? "");
  const setDraft = useChatStore((s) => s.setDraft);
  const isStreaming = useChatStore((s) => s.isStreaming);
  const [mode, setMode] = useState<ResponseMode>("targeted");
  const box = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => {
    const el = box.current;
    if (!el) return;
    el.style.height = "auto";
    el.style.height = `${Math.min(el.scrollHeight, 120)}px`;
  }, [draft]);

  const send = () => {
    const text = draft.trim();
    if (!text || useChatStore.getState().isStreaming) return;
    onSend(text, mode);
    setDraft(draftKey, "");
  };

  return (
    <div className="border-t border-hairline-pane bg-paper px-3 py-2">
      <div className="mb-1.5 flex flex-wrap items-center gap-2">
        <div className="flex gap-1 text-[11px]">
          {MODES.map((m) => (
            <button
              key={m.mode}
              type="button"
              aria-pressed={mode === m.mode}
              title={m.hint}
              onClick={() => setMode(m.mode)}
              className={`rounded px-2 py-0.5 ${mode === m.mode ? "bg-ink-900 text-ink-fill-foreground" : "text-ink-600 hover:bg-bg-hover"}`}
            >
              {m.label}
            </button>
          ))}
        </div>
        <SiloPicker compact={compact} />
      </div>
      <div className="flex items-end gap-2">
        <textarea
          ref={box}
          rows={1}
          value={draft}
          aria-label="Question"
          placeholder={compact ? "Ask about this case…" : "Ask across cases…"}
          onChange={(e) => setDraft(draftKey, e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
              e.preventDefault();
              send();
            }
          }}
          className="max-h-[120px] min-h-9 flex-1 resize-none rounded-md border border-hairline-input bg-bg px-2.5 py-2 text-sm text-ink-900 outline-none focus:border-accent"
        />
        <button
          type="button"
          aria-label={isStreaming ? "Stop" : "Send"}
          title={isStreaming ? "Stop" : "Send"}
          onClick={isStreaming ? onStop : send}
          className="inline-flex h-9 w-9 shrink-0 items-center justify-center rounded-full bg-accent text-accent-fill-foreground hover:bg-accent-hover"
        >
          {isStreaming ? (
            <Square size={14} aria-hidden="true" />
          ) : (
            <ArrowUp size={16} aria-hidden="true" />
          )}
        </button>
      </div>
    </div>
  );
}
