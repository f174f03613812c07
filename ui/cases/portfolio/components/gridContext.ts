import { createContext, useContext } from "react";
import type { UnreadCounts } from "@/chat";
import type { CaseListRecord } from "../types";

/** What the grid's and the card list's controls do; supplied once by the view. */
export interface PortfolioActions {
  readOnly: boolean;
  /** The case whose priority change is in flight, if any. */
  pendingPriorityId: number | null;
  togglePriority: (record: CaseListRecord) => void;
  prefetchCase: (id: number) => void;
  openCase: (id: number, options?: { chat?: boolean }) => void;
  activateCase: (id: number) => void;
}

const noop = () => {};

export const PortfolioActionsContext = createContext<PortfolioActions>({
  readOnly: true,
  pendingPriorityId: null,
  togglePriority: noop,
  prefetchCase: noop,
  openCase: noop,
  activateCase: noop,
});

export function usePortfolioActions(): PortfolioActions {
  return useContext(PortfolioActionsContext);
}

/**
 * Unread counts reach the badges through their own context, so new counts redraw the cells that
 * show them without touching the grid's rows.
 */
export const UnreadCountsContext = createContext<UnreadCounts | undefined>(undefined);

export function useUnreadCounts(): UnreadCounts | undefined {
  return useContext(UnreadCountsContext);
}
