import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";
import { useNavigate } from "react-router";
import { useUnreadCounts } from "@/chat";
import { caseDetailQuery } from "@/core/cases/caseDetailQuery";
import { useReadOnly } from "@/core/frame/guards";
import { FullLoading } from "@/core/frame/loading";
import { OfflineUnavailable, useUnavailableOffline } from "@/core/frame/offline";
import { useMe } from "@/core/session/me";
import { useCaseList } from "../api/caseListQuery";
import { useCasePriorityChange } from "../api/setCasePriority";
import { usePortfolioUiStore } from "../stores/portfolioUiStore";
import type { CaseListRecord } from "../types";
import { PortfolioActionsContext, UnreadCountsContext, type PortfolioActions } from "./gridContext";
import { PortfolioBody } from "./PortfolioBody";
import { PortfolioHeader } from "./PortfolioHeader";

const EMPTY: CaseListRecord[] = [];

function NoCasesAssigned() {
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-2 px-6 py-20 text-center">
      <h1 className="font-display text-xl font-semibold text-ink-900">No cases assigned yet</h1>
      <p className="text-sm text-ink-600">
        You don’t have access to any cases right now. Contact your administrator to be granted
        access.
      </p>
    </div>
  );
}

function CasesOffline() {
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-2 px-6 py-20 text-center">
      <h1 className="font-display text-xl font-semibold text-ink-900">Cases</h1>
      <OfflineUnavailable />
    </div>
  );
}

/** The case portfolio at /cases: the grid on wide windows, cards on narrow ones. */
export function PortfolioView() {
  const { readOnly } = useReadOnly();
  const { me } = useMe();
  const navigate = useNavigate();
  const client = useQueryClient();
  const list = useCaseList();
  const offline = useUnavailableOffline(list);
  const unread = useUnreadCounts();
  const priority = useCasePriorityChange();
  const setActiveCaseId = usePortfolioUiStore((state) => state.setActiveCaseId);
  const [search, setSearch] = useState("");
  const [chatOpen, setChatOpen] = useState(false);
  const [priorityError, setPriorityError] = useState<string | null>(null);

  const { mutateAsync } = priority;
  const pendingPriorityId = priority.isPending ? (priority.variables?.id ?? null) : null;
  const actions = useMemo<PortfolioActions>(() => {
    const prefetchCase = (id: number) => void client.prefetchQuery(caseDetailQuery(id));
    return {
      readOnly,
      pendingPriorityId,
      togglePriority: (record) => {
        setPriorityError(null);
        mutateAsync(record).catch((error: unknown) =>
          setPriorityError(error instanceof Error ? error.message : String(error)),
        );
      },
      prefetchCase,
      activateCase: (id) => {
        setActiveCaseId(id);
        prefetchCase(id);
      },
      openCase: (id, options) => navigate(options?.chat ? `/cases/${id}?chat=1` : `/cases/${id}`),
    };
  }, [client, readOnly, pendingPriorityId, mutateAsync, setActiveCaseId, navigate]);
  const closeChat = useCallback(() => setChatOpen(false), []);

  if (offline) return <CasesOffline />;
  if (list.isPending) return <FullLoading caption="Loading cases…" />;
  if (list.isError) {
    return (
      <p role="alert" className="px-6 py-10 text-sm text-denied">
        Error: {list.error.message}
      </p>
    );
  }
  const records = list.data ?? EMPTY;
  if (me?.role === "attorney" && records.length === 0) return <NoCasesAssigned />;

  return (
    <PortfolioActionsContext.Provider value={actions}>
      <UnreadCountsContext.Provider value={unread.data}>
        {/* Bounded to the window below the header, so the card list scrolls inside itself and its
            group headers stick; on wide windows the frame bounds it. */}
        <section
          aria-label="Case portfolio"
          className="flex h-below-header min-h-0 flex-1 flex-col md:h-full"
        >
          <PortfolioHeader
            count={records.length}
            search={search}
            onSearchChange={setSearch}
            showChat={!readOnly}
            chatOpen={chatOpen}
            onToggleChat={() => setChatOpen((open) => !open)}
          />
          {priorityError ? (
            <p
              role="alert"
              className="truncate border-b border-denied-soft bg-denied-faint px-4 py-2 text-sm text-denied md:px-6"
            >
              {priorityError}
            </p>
          ) : null}
          <PortfolioBody
            records={records}
            search={search}
            readOnly={readOnly}
            chatOpen={chatOpen && !readOnly}
            onCloseChat={closeChat}
          />
        </section>
      </UnreadCountsContext.Provider>
    </PortfolioActionsContext.Provider>
  );
}
