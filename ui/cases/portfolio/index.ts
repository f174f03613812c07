export { PortfolioView } from "./components/PortfolioView";
export {
  caseListQuery,
  fetchCaseList,
  useCaseList,
  type CaseListOptions,
} from "./api/caseListQuery";
export { loadAllCasesForAccess } from "./api/loadAllCasesForAccess";
export { setCasePriority, useCasePriorityChange } from "./api/setCasePriority";
export { usePortfolioUiStore, type PortfolioUiState } from "./stores/portfolioUiStore";
export { caseGroupOf, compareCaseGroups, isHotCase } from "./utils/caseGroups";
export { formatDateOfLoss, parseLocalDate } from "./utils/dates";
export type { CaseListRecord } from "./types";
