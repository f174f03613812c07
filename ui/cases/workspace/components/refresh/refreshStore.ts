import { createContext, useContext } from "react";
import { createStore, type StoreApi } from "zustand/vanilla";
import type { RefreshSignal } from "@/cases/workspace/utils/refresh/signal";

export interface RefreshSignalState {
  signal: RefreshSignal | null;
}

export type RefreshSignalStore = StoreApi<RefreshSignalState>;

/**
 * One per case page. Views subscribe outside rendering, so a signal whose tick advances costs
 * a view nothing unless it still owes a reload.
 */
export function createRefreshSignalStore(): RefreshSignalStore {
  return createStore<RefreshSignalState>(() => ({ signal: null }));
}

export const RefreshSignalContext = createContext<RefreshSignalStore | null>(null);

export function useRefreshSignalStore(): RefreshSignalStore | null {
  return useContext(RefreshSignalContext);
}
