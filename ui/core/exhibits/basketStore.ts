import { create } from "zustand";

export type ExportFormat = "binder" | "zip";

export interface ExportJob {
  jobId: string;
  format: ExportFormat;
}

interface BasketState {
  /** Case key (the id as text) to the ordered document ids. */
  baskets: Record<string, number[]>;
  /** Case key to the case's export job, at most one. */
  jobs: Record<string, ExportJob>;
  toggle: (caseId: number | string, documentId: number) => void;
  remove: (caseId: number | string, documentId: number) => void;
  move: (caseId: number | string, index: number, delta: -1 | 1) => void;
  clear: (caseId: number | string) => void;
  setJob: (caseId: number | string, job: ExportJob) => void;
  clearJob: (caseId: number | string) => void;
}

const key = (caseId: number | string) => String(caseId);
const EMPTY: number[] = [];

/** The exhibit basket of each case, in memory for the life of the page. */
export const useExhibitBasket = create<BasketState>()((set) => ({
  baskets: {},
  jobs: {},
  toggle: (caseId, documentId) =>
    set((s) => {
      const list = s.baskets[key(caseId)] ?? EMPTY;
      const next = list.includes(documentId)
        ? list.filter((d) => d !== documentId)
        : [...list, documentId];
      return { baskets: { ...s.baskets, [key(caseId)]: next } };
    }),
  remove: (caseId, documentId) =>
    set((s) => ({
      baskets: {
        ...s.baskets,
        [key(caseId)]: (s.baskets[key(caseId)] ?? EMPTY).filter((d) => d !== documentId),
      },
    })),
  move: (caseId, index, delta) =>
    set((s) => {
      const list = s.baskets[key(caseId)] ?? EMPTY;
      const target = index + delta;
      if (index < 0 || index >= list.length || target < 0 || target >= list.length) return s;
      const next = [...list];
      [next[index], next[target]] = [next[target], next[index]];
      return { baskets: { ...s.baskets, [key(caseId)]: next } };
    }),
  clear: (caseId) =>
    set((s) => {
      const baskets = { ...s.baskets };
      delete baskets[key(caseId)];
      return { baskets };
    }),
  setJob: (caseId, job) => set((s) => ({ jobs: { ...s.jobs, [key(caseId)]: job } })),
  clearJob: (caseId) =>
    set((s) => {
      const jobs = { ...s.jobs };
      delete jobs[key(caseId)];
      return { jobs };
    }),
}));

/** The case's basket (empty when none). */
export function useBasket(caseId: number | string): number[] {
  return useExhibitBasket((s) => s.baskets[key(caseId)] ?? EMPTY);
}

/** The case's export job, if any. */
export function useExportJob(caseId: number | string): ExportJob | undefined {
  return useExhibitBasket((s) => s.jobs[key(caseId)]);
}
