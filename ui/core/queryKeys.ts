/**
 * Every query key of the interface. The first element names the resource; invalidating a prefix
 * (e.g. `queryKeys.cases()`) reaches every variant below it. Ids are keyed as text, so a number
 * and its decimal text name the same entry.
 */
export const queryKeys = {
  me: () => ["me"] as const,
  setupLink: (token: string) => ["setup-link", token] as const,
  cases: () => ["cases"] as const,
  caseList: (params: Record<string, unknown> = {}) => ["cases", params] as const,
  /** Every case record: the prefix of `case`. */
  caseRecords: () => ["case"] as const,
  case: (id: number | string) => ["case", String(id)] as const,
  newSinceBriefing: (caseId: number | string) => ["new-since-briefing", String(caseId)] as const,
  /** The case's court docket mirror; polled while durable work on it is under way. */
  caseDocket: (caseId: number | string) => ["case-docket", String(caseId)] as const,
  /** Candidate links between unlinked docket rows and the case's documents. */
  docketReconcile: (caseId: number | string) => ["docket-reconcile", String(caseId)] as const,
  assignments: (caseId: number | string) => ["assignments", String(caseId)] as const,
  assignableUsers: (caseId: number | string) => ["assignable-users", String(caseId)] as const,
  messagesUnread: (caseId?: number | string) =>
    caseId === undefined
      ? (["messages-unread"] as const)
      : (["messages-unread", String(caseId)] as const),
  caseThread: (caseId: number | string, limit?: number) =>
    limit === undefined
      ? (["case-thread", String(caseId)] as const)
      : (["case-thread", String(caseId), { limit }] as const),
  coverages: (caseId?: number | string) =>
    caseId === undefined ? (["coverages"] as const) : (["coverages", String(caseId)] as const),
  silos: () => ["silos"] as const,
  directives: (caseId: number | string) => ["oralis-directives", String(caseId)] as const,
  conversation: (conversationId: string) => ["conversation", conversationId] as const,
  /** One read per asking view (and per citation for a receipt); the prefix reaches them all. */
  documentText: (documentId: number | string, source?: string, citation?: unknown) =>
    source === undefined
      ? (["document-text", String(documentId)] as const)
      : (["document-text", String(documentId), source, citation ?? null] as const),
  viewerDocument: (documentId: number | string, mode?: string) =>
    mode === undefined
      ? (["viewer-document", String(documentId)] as const)
      : (["viewer-document", String(documentId), mode] as const),
  pipelineQueue: (params?: Record<string, unknown>) =>
    params === undefined ? (["pipeline-queue"] as const) : (["pipeline-queue", params] as const),
  pipelineStats: () => ["pipeline-stats"] as const,
  pipelineStaging: (params?: Record<string, unknown>) =>
    params === undefined
      ? (["pipeline-staging"] as const)
      : (["pipeline-staging", params] as const),
  pipelineReview: (params?: Record<string, unknown>) =>
    params === undefined ? (["pipeline-review"] as const) : (["pipeline-review", params] as const),
  /** A case's ingestion counts (with their breakdown) and its failures lists. */
  caseIntegrity: (caseId: number | string) => ["pipeline-integrity", String(caseId)] as const,
  caseFailures: (caseId: number | string) => ["pipeline-failures", String(caseId)] as const,
  recoveryPreview: () => ["pipeline-recovery-preview"] as const,
  reviewCleanupPreview: () => ["pipeline-review-cleanup-preview"] as const,
  intakeSources: () => ["pipeline-intake-sources"] as const,
  /** One entry per run answer: `answer` tells apart answers that name the same workflow. */
  intakeRun: (workflowId: string, answer?: number) =>
    answer === undefined
      ? (["pipeline-intake-run", workflowId] as const)
      : (["pipeline-intake-run", workflowId, answer] as const),
  /** A case's processing counts, for one extract run when `workflowId` is given. */
  caseStatus: (caseId: number | string, workflowId?: string) =>
    workflowId === undefined
      ? (["pipeline-case-status", String(caseId)] as const)
      : (["pipeline-case-status", String(caseId), workflowId] as const),
  /** One uploaded document's processing record, polled by its trace card. */
  documentTrace: (documentId: number | string) => ["pipeline-trace", String(documentId)] as const,
  /** The signed-in client organisation's own case submissions. */
  submissions: () => ["submissions"] as const,
  /** Every organisation's submissions, as the admin console reviews them. */
  adminSubmissions: () => ["admin-submissions"] as const,
  siloHealth: () => ["admin-silo-health"] as const,
  firms: () => ["access-firms"] as const,
  /** Every user account, as the access console manages them. */
  accessUsers: () => ["access-users"] as const,
  firmCases: (firmId: number | string) => ["access-firm-cases", String(firmId)] as const,
  userCases: (userId: number | string) => ["access-user-cases", String(userId)] as const,
  /** Agent keys bound to one user, issued by an administrator. */
  userAgentKeys: (userId: number | string) => ["admin-agent-keys", "user", String(userId)] as const,
  operatorAgentKeys: () => ["admin-agent-keys", "operator"] as const,
  /** Every administrator-issued key list: the prefix of the two above. */
  adminAgentKeys: () => ["admin-agent-keys"] as const,
  unusedTestKeys: () => ["admin-unused-test-keys"] as const,
  casePulse: (caseId: number | string) => ["case-pulse", String(caseId)] as const,
  laborLawAnalysis: (caseId: number | string) => ["labor-law-analysis", String(caseId)] as const,
  applicationSnapshots: (caseId: number | string) =>
    ["application-snapshots", String(caseId)] as const,
  /** The report catalogue; read at each opening of the reports page, never kept. */
  reports: () => ["reports"] as const,
  exhibitExport: (caseId: number | string, jobId: string) =>
    ["exhibit-export", String(caseId), jobId] as const,
  /** The signed-in user's server-side preferences object. */
  prefs: () => ["prefs"] as const,
  workflowTemplates: () => ["workflow-templates"] as const,
  workflowRuns: (caseId: number | string) => ["workflow-runs", String(caseId)] as const,
  /** One entry per following of a run: `follow` tells apart a retried run from its last try. */
  workflowRunStatus: (runId: string, follow?: number) =>
    follow === undefined
      ? (["workflow-run-status", runId] as const)
      : (["workflow-run-status", runId, follow] as const),
  /** The signed-in user's own agent keys (account settings). */
  personalAgentKeys: () => ["personal-agent-keys"] as const,
  /** Which chat-model providers have a key, and whose (account settings). */
  modelKeyStatus: () => ["settings-api-keys"] as const,
};
