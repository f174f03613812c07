import { MessageSquare, Search } from "lucide-react";

interface PortfolioHeaderProps {
  count: number;
  search: string;
  onSearchChange: (value: string) => void;
  showChat: boolean;
  chatOpen: boolean;
  onToggleChat: () => void;
}

/** Title, number of cases, search box and the chat toggle. */
export function PortfolioHeader(props: PortfolioHeaderProps) {
  const { count, search, onSearchChange, showChat, chatOpen, onToggleChat } = props;
  return (
    <div className="flex shrink-0 flex-wrap items-center gap-3 border-b border-hairline-pane px-4 py-3 md:px-6">
      <div className="flex items-baseline gap-2">
        <h1 className="font-display text-xl font-semibold text-ink-900">Cases</h1>
        <span
          aria-label={`${count} ${count === 1 ? "case" : "cases"}`}
          className="rounded-full bg-bg-hover px-2 py-0.5 font-mono text-xs text-ink-600 tabular-nums"
        >
          {count}
        </span>
      </div>
      <div className="ml-auto flex min-w-0 flex-1 items-center justify-end gap-2">
        <label className="relative flex w-full max-w-sm items-center">
          <Search
            aria-hidden="true"
            size={14}
            className="pointer-events-none absolute left-2.5 text-ink-500"
          />
          <input
            type="search"
            value={search}
            placeholder="Search cases…"
            aria-label="Search cases"
            onChange={(event) => onSearchChange(event.target.value)}
            className="w-full rounded-md border border-hairline-input bg-bg py-1.5 pr-2 pl-8 text-sm text-ink-900 outline-none placeholder:text-ink-500 focus:border-accent"
          />
        </label>
        {showChat ? (
          <button
            type="button"
            aria-pressed={chatOpen}
            onClick={onToggleChat}
            className={`inline-flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium transition-colors ${
              chatOpen
                ? "bg-accent text-accent-fill-foreground hover:bg-accent-hover"
                : "border border-hairline-input text-ink-800 hover:bg-bg-hover"
            }`}
          >
            <MessageSquare aria-hidden="true" size={14} />
            Chat
          </button>
        ) : null}
      </div>
    </div>
  );
}
