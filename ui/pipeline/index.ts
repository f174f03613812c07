export { PipelineView } from "./components/PipelineView";
export { IntakeRunPanel, type IntakeRunPanelProps } from "./components/intake/IntakeRunPanel";
export {
  OperationsWorkbench,
  type OperationsWorkbenchProps,
} from "./components/workbench/OperationsWorkbench";
export { correctDocumentType, type TypeCorrectionResult } from "./api/correctDocumentType";
export {
  DocumentTypeCorrector,
  type DocumentTypeCorrectorProps,
} from "./components/DocumentTypeCorrector";
export {
  DocumentTypeSummary,
  type DocumentTypeSummaryProps,
} from "./components/DocumentTypeSummary";
export { DocumentTypeFooter, type DocumentTypeFooterProps } from "./components/DocumentTypeFooter";
export type { TypeAlternative } from "./utils/typeCorrection";
export { DocumentViewer, type DocumentViewerProps } from "./components/viewer/DocumentViewer";
export {
  DocumentPreviewPane,
  type DocumentPreviewPaneProps,
} from "./components/viewer/DocumentPreviewPane";
export { PdfPageViewer, type PdfPageViewerProps } from "./components/viewer/PdfPageViewer";
export {
  CitationReceiptPanel,
  type CitationReceiptPanelProps,
} from "./components/viewer/CitationReceiptPanel";
export { resolveCitationPassage, type ResolvedPassage } from "./utils/citationPassage";
export { findPassageOnPage, type PageMatch, type PageTextItem } from "./utils/findPassage";
export { fetchDocumentText, type DocumentText } from "./api/documentText";
export type { ViewerAccessState } from "./utils/viewerFailure";
export { uploadDocument, stageDocument } from "./api/uploadDocument";
export {
  uploadDocumentTracked,
  UploadError,
  type TrackedUploadOptions,
} from "./api/uploadDocumentTracked";
export { fetchDocumentTrace, waitUntilQueryable, type QueryableWait } from "./api/documentTrace";
export type { DocumentTrace, UploadResponse } from "./api/uploadTypes";
export {
  validateUploadFile,
  isJunkFile,
  UPLOAD_PICKER_ACCEPT,
  UPLOAD_SIZE_LIMIT_BYTES,
} from "./utils/uploadRules";
export { collectDroppedFiles } from "./utils/collectDroppedFiles";
export { retryDocument, useRetryDocument, type RetryAnswer } from "./api/retryDocument";
export {
  operationalStateBadge,
  type OperationalBadge,
  type OperationalTone,
} from "./utils/operationalState";
export {
  DocumentUploadPanel,
  type DocumentUploadPanelProps,
} from "./components/upload/DocumentUploadPanel";
export {
  FileIngestionStrip,
  type FileIngestionStripProps,
} from "./components/recovery/FileIngestionStrip";
export {
  CaseIntelligenceStrip,
  type CaseIntelligenceStripProps,
} from "./components/recovery/CaseIntelligenceStrip";
export { DocumentRecoveryPanel } from "./components/recovery/DocumentRecoveryPanel";
export { humanizeActionError, type HumanizedError } from "./utils/humanizeActionError";
export { parseDriveFolderRef, formatByteSize } from "./utils/intakeText";
export { ActionFeedback, type ActionOutcome } from "./components/ActionFeedback";
export {
  fetchCaseStatus,
  startCaseExtraction,
  startCaseBriefing,
  type CaseStatus,
  type ExtractAnswer,
} from "./api/caseIntelligence";
export {
  UpdateIntelligenceButton,
  type UpdateIntelligenceButtonProps,
} from "./components/UpdateIntelligenceButton";
export { useCaseIntelligence, type CaseIntelligence } from "./components/useCaseIntelligence";
export type { UpdateStatus } from "./utils/intelligenceUpdate";
export { AddDocumentsPanel, type AddDocumentsPanelProps } from "./components/add/AddDocumentsPanel";
export { DocumentTraceCard, type DocumentTraceCardProps } from "./components/add/DocumentTraceCard";
export { CaseSubmissionPanel } from "./components/add/CaseSubmissionPanel";
