import { money, numericDate, titleCaseEnum } from "./format";

export interface Coverage {
  id?: number | string;
  coverage_basis?: string | null;
  coverage_status?: string | null;
  policy_number?: string | null;
  policy_start?: string | null;
  policy_end?: string | null;
  per_occurrence_limit?: number | null;
  aggregate_limit?: number | null;
  deductible?: number | null;
  limits?: { per_occurrence?: number | null; aggregate?: number | null } | null;
}

export interface CoverageCard {
  title: string;
  policyNumber: string | null;
  fields: { label: string; value: string }[];
}

const text = (v: unknown): string | null => (typeof v === "string" && v.trim() !== "" ? v : null);
const amount = (v: unknown): number | null =>
  typeof v === "number" && Number.isFinite(v) ? v : null;

/** The title, policy number and visible fields of one coverage card. */
export function coverageCard(c: Coverage): CoverageCard {
  const basis = text(c.coverage_basis);
  const status = text(c.coverage_status);
  const policy = text(c.policy_number);
  const fields: { label: string; value: string }[] = [
    { label: "Status", value: status ? titleCaseEnum(status) : "Not extracted" },
    { label: "Basis", value: basis ? titleCaseEnum(basis) : "Not extracted" },
  ];
  if (policy) fields.push({ label: "Policy number", value: policy });
  const start = text(c.policy_start);
  const end = text(c.policy_end);
  if (start || end) {
    fields.push({
      label: "Period",
      value: `${numericDate(start) ?? "—"} – ${numericDate(end) ?? "—"}`,
    });
  }
  const limits = [
    ["Per occurrence", amount(c.per_occurrence_limit) ?? amount(c.limits?.per_occurrence)],
    ["Aggregate", amount(c.aggregate_limit) ?? amount(c.limits?.aggregate)],
    ["Deductible", amount(c.deductible)],
  ] as const;
  for (const [label, value] of limits) {
    if (value !== null) fields.push({ label, value: money(value) });
  }
  return { title: basis ? titleCaseEnum(basis) : "Coverage", policyNumber: policy, fields };
}
