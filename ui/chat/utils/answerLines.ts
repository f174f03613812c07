import type { ChatMessage } from "../stores/chatTypes";

export interface FooterPart {
  text: string;
  title?: string;
}

const plural = (n: number, one: string, many: string) => `${n} ${n === 1 ? one : many}`;

/** The line under an answer: its scope, the silos consulted and the model. */
export function footerParts(message: ChatMessage): FooterPart[] {
  const parts: FooterPart[] = [];
  const effective = message.effectiveDocumentIds ?? [];
  const scoped = message.scopedDocumentIds ?? [];
  const docs = effective.length > 0 ? effective : scoped;
  const scope = message.responseScope;
  if (scope === "selected_documents" || (!scope && docs.length > 0)) {
    parts.push({
      text: `from ${plural(docs.length, "selected doc", "selected docs")}`,
      title: `Answered only from documents: ${docs.map((id) => `#${id}`).join(", ")}`,
    });
  } else if (scope === "within_case") {
    parts.push({ text: "this case" });
  } else if (scope === "cross_portfolio") {
    parts.push({ text: "portfolio" });
  }
  const silos = message.silosUsed ?? [];
  if (silos.length > 0) {
    parts.push({
      text: silos.join(" · "),
      title: `Intelligence silos consulted: ${silos.join(", ")}`,
    });
  }
  if (message.model) parts.push({ text: message.model });
  return parts;
}

export const hasFooter = (m: ChatMessage) =>
  Boolean(m.model) ||
  (m.silosUsed?.length ?? 0) > 0 ||
  (m.scopedDocumentIds?.length ?? 0) > 0 ||
  Boolean(m.responseScope);

const count = (value: unknown) => (typeof value === "number" && Number.isFinite(value) ? value : 0);
const length = (value: unknown) => (Array.isArray(value) ? value.length : 0);

export interface SourceUse {
  lines: string[];
  receipt: string[] | null;
}

/** Notices about sources that were not used, and the receipt lines; null when nothing to say. */
export function sourceUse(message: ChatMessage): SourceUse | null {
  const d = message.scopeDisclosure ?? {};
  const rejected = count(d.rejected_count);
  const nonOperative = count(d.non_operative_count);
  const empty = length(d.empty_text_document_ids);
  const budget = length(d.budget_omitted_document_ids);
  const notUsed = rejected + nonOperative + empty + budget;
  const hit = message.sourceHitState;
  const receipt = message.receipt && typeof message.receipt === "object" ? message.receipt : null;
  if (!receipt && notUsed === 0 && hit !== "uncited" && hit !== "no_usable_sources") return null;
  const lines: string[] = [];
  if (hit === "uncited")
    lines.push("No source citations support this answer — verify before relying on it.");
  if (hit === "no_usable_sources") lines.push("No usable sources were available for this scope.");
  if (notUsed > 0) {
    let line =
      notUsed === 1
        ? "1 selected source was not used"
        : `${notUsed} selected sources were not used`;
    if (rejected) line += ` · ${rejected} not in this case`;
    if (nonOperative) line += ` · ${nonOperative} not operative`;
    if (empty) line += ` · ${empty} without text`;
    if (budget) line += ` · ${budget} over budget`;
    lines.push(line);
  }
  const ids = (value: unknown) =>
    Array.isArray(value) && value.length > 0 ? value.map((id) => `#${id}`).join(" ") : "none";
  let receiptLines: string[] | null = null;
  if (receipt) {
    receiptLines = [
      `scope: ${receipt.response_scope ?? ""}`,
      `sources: ${ids(receipt.effective_document_ids)}`,
      `cited: ${ids(receipt.cited_document_ids)}`,
    ];
    if (typeof receipt.answer_sha256 === "string" && receipt.answer_sha256 !== "") {
      receiptLines.push(`answer: sha256:${receipt.answer_sha256.slice(0, 12)}…`);
    }
  }
  return { lines, receipt: receiptLines };
}

const FIELD_LABELS: Readonly<Record<string, string>> = {
  assigned_judge: "assigned judge",
  ias_part: "IAS part",
  court: "court",
  county: "county",
  case_status: "case status",
  case_stage: "case stage",
  next_appearance: "next appearance",
  trial_date: "trial date",
};

export function correctionFieldLabel(field: unknown): string {
  if (typeof field !== "string" || field === "") return "field";
  return Object.prototype.hasOwnProperty.call(FIELD_LABELS, field)
    ? FIELD_LABELS[field]
    : field.replace(/_/g, " ");
}
