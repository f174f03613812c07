import { toPositiveId } from "@/core/cases/positiveId";

export interface SupportingPassage {
  passage_id?: string | number | null;
  document_id?: number | null;
  citation_text?: string | null;
  verbatim_quote?: string | null;
}

export interface SectionResult {
  evidence_state?: string | null;
  factual_summary?: string | null;
  explanation?: string | null;
  supporting_passages?: SupportingPassage[] | null;
}

export interface LaborLawAnalysis {
  case_id?: string;
  benchmark_venue?: string | null;
  record_status_summary?: string | null;
  has_triable_fact_issue?: boolean | null;
  section_240_1_result?: { evidence_state?: string | null } | null;
  element_breakdown?: Record<string, SectionResult> | null;
  cross_references?: { topic?: string | null; details?: string | null }[] | null;
}

export const NOT_BOUND_ANALYSIS = "Analysis is not bound to this case.";

export const LABOR_LAW_SECTIONS = [
  {
    key: "240(1)",
    label: "NY Labor Law §240(1)",
    subtitle: "Elevation Hazard & Safety Device Failure",
  },
  { key: "240(2)", label: "NY Labor Law §240(2)", subtitle: "Staging Safety Railings (>20ft)" },
  { key: "240(3)", label: "NY Labor Law §240(3)", subtitle: "Scaffold 4x Load Capacity" },
  {
    key: "241(6)",
    label: "NY Labor Law §241(6)",
    subtitle: "12 NYCRR 23-1.7(a)(1) Overhead Hazard",
  },
  {
    key: "200",
    label: "NY Labor Law §200 / Negligence",
    subtitle: "Supervisory Control vs Premises Condition",
  },
] as const;

export interface EvidenceBadge {
  text: string;
  mark: "check" | "warning" | null;
  tone: "good" | "warn" | "bad" | "neutral";
}

export function evidenceBadge(state: unknown): EvidenceBadge {
  switch (state) {
    case "evidence_present":
      return { text: "Evidence Present", mark: "check", tone: "good" };
    case "disputed":
      return { text: "Record Disputed", mark: "warning", tone: "warn" };
    case "insufficient_proof":
      return { text: "Insufficient Proof", mark: null, tone: "bad" };
    case "not_applicable":
      return { text: "Not Implicated", mark: null, tone: "neutral" };
    default:
      return { text: "Pending Record Data", mark: null, tone: "neutral" };
  }
}

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

/**
 * A service answer read for case `caseId`: null for an empty answer (no evaluation), the record
 * when its `case_id` is the case's decimal text; anything else is refused.
 */
export function bindAnalysis(body: unknown, caseId: number): LaborLawAnalysis | null {
  if (body === null || body === undefined || (isObject(body) && Object.keys(body).length === 0)) {
    return null;
  }
  if (isObject(body) && typeof body.case_id === "string" && toPositiveId(body.case_id) === caseId) {
    return body as LaborLawAnalysis;
  }
  throw new Error(NOT_BOUND_ANALYSIS);
}
