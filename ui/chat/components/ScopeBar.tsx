import { ChevronDown, ChevronUp } from "lucide-react";
import { useRef, useState } from "react";
import type { ScopeMode } from "../stores/chatTypes";
import { moveOption, scopeOptions, scopeSummary } from "../utils/scope";

interface ScopeBarProps {
  caseId?: number | string | null;
  caption?: string | null;
  pinned: readonly number[];
  mode: ScopeMode;
  onChange: (mode: ScopeMode) => void;
  onUnpin?: (documentId: number) => void;
}

/** What the next question asks about: this case, its pinned documents or the whole portfolio. */
export function ScopeBar({ caseId, caption, pinned, mode, onChange, onUnpin }: ScopeBarProps) {
  const hasCase = caseId !== undefined && caseId !== null && caseId !== "";
  const [expanded, setExpanded] = useState(false);
  const options = scopeOptions(hasCase, pinned.length);
  const radios = useRef(new Map<ScopeMode, HTMLButtonElement>());

  const select = (next: ScopeMode) => {
    onChange(next);
    radios.current.get(next)?.focus();
  };

  return (
    <div
      role="region"
      aria-label="Ask Merid scope"
      className="border-t border-hairline-pane bg-paper px-3 py-1.5 text-xs"
    >
      <button
        type="button"
        aria-expanded={expanded}
        onClick={() => setExpanded((v) => !v)}
        className="flex w-full items-center justify-between gap-2 text-ink-700"
      >
        <span className="sr-only">Scope for the next question: </span>
        <span className="truncate">{scopeSummary(mode, caption, pinned.length)}</span>
        <span className="flex shrink-0 items-center gap-0.5 text-ink-500">
          Scope
          {expanded ? (
            <ChevronUp size={12} aria-hidden="true" />
          ) : (
            <ChevronDown size={12} aria-hidden="true" />
          )}
        </span>
      </button>
      {expanded ? (
        <div
          role="radiogroup"
          aria-label="Scope options"
          className="mt-1.5 flex flex-wrap gap-1"
          onKeyDown={(e) => {
            const next = moveOption(options, mode, e.key);
            if (next === null) return;
            e.preventDefault();
            select(next);
          }}
        >
          {options.map((o) => (
            <button
              key={o.mode}
              ref={(el) => {
                if (el) radios.current.set(o.mode, el);
                else radios.current.delete(o.mode);
              }}
              type="button"
              role="radio"
              aria-checked={mode === o.mode}
              disabled={o.disabled}
              title={o.hint}
              tabIndex={mode === o.mode ? 0 : -1}
              onClick={() => onChange(o.mode)}
              className={`rounded-full border px-2 py-0.5 disabled:opacity-50 ${mode === o.mode ? "border-accent bg-accent-soft text-accent" : "border-hairline-input text-ink-600"}`}
            >
              {o.label}
            </button>
          ))}
        </div>
      ) : null}
      {mode === "docs" ? (
        <div role="group" aria-label="Documents in scope" className="mt-1.5 flex flex-wrap gap-1">
          {pinned.map((id) => (
            <span
              key={id}
              className="inline-flex items-center gap-1 rounded bg-bg-muted px-1.5 py-0.5"
            >
              {`#${id}`}
              <button
                type="button"
                aria-label={`Remove document ${id} from scope`}
                onClick={() => onUnpin?.(id)}
              >
                ×
              </button>
            </span>
          ))}
        </div>
      ) : null}
      {mode === "portfolio" && hasCase ? (
        <p className="mt-1 text-ink-500">
          Answers will draw on the whole portfolio, not just this case.
        </p>
      ) : null}
    </div>
  );
}
