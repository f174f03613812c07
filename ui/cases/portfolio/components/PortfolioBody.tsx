import { useMemo } from "react";
import { useNavigate } from "react-router";
import { ChatSidebar } from "@/chat";
import { Group, Panel, Separator } from "react-resizable-panels";
import { usePortfolioUiStore } from "../stores/portfolioUiStore";
import type { CaseListRecord } from "../types";
import { caseCaption } from "../utils/caseText";
import { toGridRows } from "../utils/gridRows";
import { CaseCardList } from "./CaseCardList";
import { PortfolioGrid } from "./PortfolioGrid";
import { useNarrowScreen } from "./useNarrowScreen";

interface PortfolioBodyProps {
  records: readonly CaseListRecord[];
  search: string;
  readOnly: boolean;
  chatOpen: boolean;
  onCloseChat: () => void;
}

/** The grid (with the chat panel beside it while open) or, on narrow windows, the card list. */
export function PortfolioBody({
  records,
  search,
  readOnly,
  chatOpen,
  onCloseChat,
}: PortfolioBodyProps) {
  const narrow = useNarrowScreen();
  const activeCaseId = usePortfolioUiStore((state) => state.activeCaseId);
  const rows = useMemo(() => toGridRows(records), [records]);
  const activeRecord = useMemo(
    () =>
      activeCaseId === null ? undefined : records.find((record) => record.id === activeCaseId),
    [records, activeCaseId],
  );
  const navigate = useNavigate();
  const chat = (
    <ChatSidebar
      caseId={activeCaseId}
      caseCaption={activeRecord ? caseCaption(activeRecord) : undefined}
      onClose={onCloseChat}
      onDocClick={() => {
        if (activeCaseId !== null) void navigate(`/cases/${activeCaseId}`);
      }}
    />
  );

  if (narrow) {
    return (
      <>
        <CaseCardList records={records} search={search} />
        {chatOpen ? <div className="fixed inset-0 z-50 bg-bg">{chat}</div> : null}
      </>
    );
  }

  return (
    <Group orientation="horizontal" className="min-h-0 flex-1">
      <Panel id="portfolio-grid" defaultSize={chatOpen ? "70%" : "100%"} minSize="40%">
        <PortfolioGrid
          rows={rows}
          quickFilterText={search}
          readOnly={readOnly}
          activeCaseId={activeCaseId}
        />
      </Panel>
      {chatOpen ? (
        <>
          <Separator
            aria-label="Resize chat panel"
            className="w-1.5 bg-hairline-pane transition-colors hover:bg-accent-soft-border data-[separator=active]:bg-accent"
          />
          <Panel id="portfolio-chat" defaultSize="30%" minSize="20%" maxSize="55%">
            {chat}
          </Panel>
        </>
      ) : null}
    </Group>
  );
}
