export { PipelineView } from "./components/PipelineView";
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
