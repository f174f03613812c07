import { create } from "zustand";

/** Page state shared by the portfolio and the case page; survives navigation, not reloads. */
export interface PortfolioUiState {
  /** The case whose chat the assistant panel shows; null asks across the portfolio. */
  activeCaseId: number | null;
  setActiveCaseId: (id: number | null) => void;
  /** Whether the case page's case rail is collapsed. */
  sidebarCollapsed: boolean;
  toggleSidebar: () => void;
  collapseSidebar: () => void;
}

export const usePortfolioUiStore = create<PortfolioUiState>()((set) => ({
  activeCaseId: null,
  setActiveCaseId: (id) => set({ activeCaseId: id }),
  sidebarCollapsed: false,
  toggleSidebar: () => set((state) => ({ sidebarCollapsed: !state.sidebarCollapsed })),
  collapseSidebar: () => set({ sidebarCollapsed: true }),
}));
