import { PanelLeftClose, PanelLeftOpen } from "lucide-react";
import { useState } from "react";
import { Link } from "react-router";
import { captionDisplay } from "@/core/cases/captionDisplay";
import { OfflineUnavailable, useUnavailableOffline } from "@/core/frame/offline";
import { useCaseList, usePortfolioUiStore } from "@/cases/portfolio";
import {
  filterRail,
  railRecordsLabel,
  railVenue,
  type RailCase,
} from "@/cases/workspace/utils/caseRail";

function RailRow({ row, active }: { row: RailCase; active: boolean }) {
  const label = railRecordsLabel(row);
  const awaiting = label === "Awaiting records";
  return (
    <li>
      <Link
        to={`/cases/${row.id}`}
        aria-current={active ? "page" : undefined}
        title={awaiting && row.defense_firm ? `Awaiting records — ${row.defense_firm}` : undefined}
        className={`block rounded-md px-2.5 py-2 text-sm ${
          active ? "bg-ink-900 text-ink-fill-foreground" : "text-ink-800 hover:bg-bg-hover"
        }`}
      >
        <span className="block truncate font-medium">
          {captionDisplay(row.case_caption || row.claimant_name || "")}
        </span>
        <span className={`block truncate text-xs ${active ? "opacity-80" : "text-ink-500"}`}>
          {railVenue(row)}
        </span>
        <span
          className={`mt-0.5 inline-block rounded px-1 text-[11px] ${
            awaiting && !active
              ? "bg-partial/10 text-partial"
              : active
                ? "opacity-80"
                : "text-ink-500"
          }`}
        >
          {label}
        </span>
      </Link>
    </li>
  );
}

/** The collapsible list of the portfolio's cases beside the case page. */
export function CaseRail({ activeId }: { activeId: number | string }) {
  const collapsed = usePortfolioUiStore((s) => s.sidebarCollapsed);
  const toggle = usePortfolioUiStore((s) => s.toggleSidebar);
  const [filter, setFilter] = useState("");
  const list = useCaseList({ enabled: !collapsed });
  const { data } = list;
  const offline = useUnavailableOffline(list);

  if (collapsed) {
    return (
      <nav
        aria-label="Case list"
        className="hidden shrink-0 border-r border-hairline-pane bg-bg-muted p-2 md:block"
      >
        <button
          type="button"
          aria-label="Expand case list"
          title="Expand case list"
          onClick={toggle}
          className="flex flex-col items-center gap-2 rounded-md px-1.5 py-2 text-xs font-medium text-ink-700 hover:bg-bg-hover"
        >
          <PanelLeftOpen aria-hidden="true" className="h-4 w-4" />
          <span className="[writing-mode:vertical-rl]">Cases</span>
        </button>
      </nav>
    );
  }

  const rows = filterRail(data ?? [], filter);
  return (
    <nav
      aria-label="Case list"
      className="hidden w-64 shrink-0 flex-col border-r border-hairline-pane bg-bg-muted md:flex"
    >
      <div className="flex items-start justify-between gap-2 px-3 pt-3">
        <div>
          <h2 className="font-display text-sm font-semibold text-ink-900">Cases</h2>
          {offline ? null : (
            <p className="text-xs text-ink-500">{`${rows.length} active records`}</p>
          )}
        </div>
        <button
          type="button"
          aria-label="Collapse case list"
          title="Collapse case list"
          onClick={toggle}
          className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900"
        >
          <PanelLeftClose aria-hidden="true" className="h-4 w-4" />
        </button>
      </div>
      <div className="px-3 py-2">
        <input
          aria-label="Filter cases"
          placeholder="Filter…"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          className="w-full rounded-md border border-hairline-input bg-bg px-2.5 py-1.5 text-sm outline-none placeholder:text-ink-slash focus:ring-2 focus:ring-accent/40"
        />
      </div>
      {offline ? (
        <OfflineUnavailable className="px-3 py-2 text-xs" />
      ) : (
        <ul className="min-h-0 flex-1 overflow-y-auto px-2 pb-3">
          {rows.map((row) => (
            <RailRow key={row.id} row={row} active={String(row.id) === String(activeId)} />
          ))}
        </ul>
      )}
    </nav>
  );
}
