import { Search } from "lucide-react";

/** The search field with "<matches> of <total>" while a query is present. */
export function DocumentSearch({
  query,
  matches,
  total,
  onQuery,
}: {
  query: string;
  matches: number;
  total: number;
  onQuery: (query: string) => void;
}) {
  return (
    <div className="flex items-center gap-2">
      <label className="relative flex-1">
        <span className="sr-only">Search documents</span>
        <Search
          aria-hidden="true"
          className="pointer-events-none absolute top-1/2 left-2.5 h-3.5 w-3.5 -translate-y-1/2 text-ink-500"
        />
        <input
          type="search"
          value={query}
          placeholder="Search documents by name, type, or ID…"
          onChange={(e) => onQuery(e.target.value)}
          className="w-full rounded-md border border-hairline-input bg-bg-muted py-1.5 pr-2.5 pl-8 text-sm text-ink-900 outline-none placeholder:text-ink-slash focus:ring-2 focus:ring-accent/40"
        />
      </label>
      {query.trim() !== "" ? (
        <span role="status" className="shrink-0 text-xs text-ink-600 tabular-nums">
          {`${matches} of ${total}`}
        </span>
      ) : null}
    </div>
  );
}
