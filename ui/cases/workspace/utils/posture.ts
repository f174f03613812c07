import { plaintiffEmployer, type CaseRecord } from "./caseRecord";
import { freshnessDate, numericDate, shortDate, titleCase, titleCaseEnum } from "./format";

const DEFENSE_ROLES = ["defendant", "third_party_defendant"];

/**
 * The distinct defense firms on `current_counsel`, in order: none gives `defense_firm` (or null),
 * one gives its name, more give "<first> +<n-1> more".
 */
export function defenseCounsel(record: CaseRecord): string | null {
  const names: string[] = [];
  for (const entry of Array.isArray(record.current_counsel) ? record.current_counsel : []) {
    const name = entry?.counsel_firm_name;
    if (!entry || !DEFENSE_ROLES.includes(entry.role ?? "")) continue;
    if (typeof name !== "string" || name.trim() === "" || names.includes(name)) continue;
    names.push(name);
  }
  if (names.length === 0) {
    const firm = record.defense_firm;
    return typeof firm === "string" && firm.trim() !== "" ? firm : null;
  }
  return names.length === 1 ? names[0] : `${names[0]} +${names.length - 1} more`;
}

export interface HeaderFact {
  label: string;
  value: string;
}

function present(value: unknown): value is string {
  return typeof value === "string" && value.trim() !== "";
}

/** The header facts in display order, each only when it has a value. */
export function headerFacts(record: CaseRecord): HeaderFact[] {
  const facts: HeaderFact[] = [];
  const push = (label: string, value: string | null) => {
    if (value) facts.push({ label, value });
  };
  push("Index", present(record.nyscef_index_number) ? record.nyscef_index_number : null);
  push("Court", present(record.court) ? record.court : null);
  push("Venue", present(record.county) ? `${titleCase(record.county)} County` : null);
  push("Employer", plaintiffEmployer(record));
  push("Accident", numericDate(record.accident_date));
  push("Status", present(record.case_status) ? titleCaseEnum(record.case_status) : null);
  const fresh = freshnessDate(record);
  push("Updated", fresh ? shortDate(fresh) : null);
  return facts;
}

/** Case status values offered when correcting the status, in order. */
export const CASE_STATUSES = [
  "active",
  "pre_suit",
  "in_suit",
  "trial_ready",
  "settled",
  "dismissed",
  "disposed",
  "verdict",
] as const;

export const QUESTIONS = {
  counsel:
    "Who is the current defense counsel on this case? Explain the full representation picture, including any substitutions, multiple firms, or complications, and cite the source documents.",
  status:
    "What is the current status and procedural posture of this case? What happened most recently and what is coming next?",
  updates:
    "Summarize the latest intelligence updates on this case. What changed recently, and what should management know right now?",
} as const;
