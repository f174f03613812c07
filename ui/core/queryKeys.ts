/**
 * Every query key of the interface. The first element names the resource; invalidating a prefix
 * (e.g. `queryKeys.cases()`) reaches every variant below it.
 */
export const queryKeys = {
  cases: () => ["cases"] as const,
  caseList: (params: Record<string, unknown> = {}) => ["cases", params] as const,
  case: (id: number | string) => ["case", String(id)] as const,
  messagesUnread: (caseId?: number | string) =>
    caseId === undefined
      ? (["messages-unread"] as const)
      : (["messages-unread", String(caseId)] as const),
  coverages: (caseId?: number | string) =>
    caseId === undefined ? (["coverages"] as const) : (["coverages", String(caseId)] as const),
  pipelineQueue: (params?: Record<string, unknown>) =>
    params === undefined ? (["pipeline-queue"] as const) : (["pipeline-queue", params] as const),
  pipelineStats: () => ["pipeline-stats"] as const,
  pipelineStaging: (params?: Record<string, unknown>) =>
    params === undefined
      ? (["pipeline-staging"] as const)
      : (["pipeline-staging", params] as const),
  pipelineReview: (params?: Record<string, unknown>) =>
    params === undefined ? (["pipeline-review"] as const) : (["pipeline-review", params] as const),
};
