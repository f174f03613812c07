import { documentTaxonomy } from "@/chat";
import type { TypeCorrectionResult } from "../api/correctDocumentType";

const { allTypeKeys, documentTypeLabel, normalizeTypeKey, siblingTypes } = documentTaxonomy;

/** One of the classifier's other candidates for a document. */
export interface TypeAlternative {
  document_type?: string | null;
  confidence?: number | null;
}

export type CorrectorMode = "default" | "family" | "search";

export const UNCLASSIFIED_TYPE = "unclassified";
const MAX_SUGGESTIONS = 3;
const MAX_SEARCH_RESULTS = 20;

function keyOf(type: string): string {
  return normalizeTypeKey(type) ?? type;
}

/** Alternatives worth offering: known keys other than the current type, in order, at most 3. */
export function suggestionsFor(
  alternatives: readonly TypeAlternative[] | null | undefined,
  currentType: string,
): { type: string; confidence: number | null }[] {
  const known = new Set(allTypeKeys());
  const current = keyOf(currentType);
  const picked: { type: string; confidence: number | null }[] = [];
  for (const alt of alternatives ?? []) {
    const type = alt?.document_type;
    if (typeof type !== "string" || type === "" || type === current || !known.has(type)) continue;
    if (picked.some((p) => p.type === type)) continue;
    const confidence = typeof alt.confidence === "number" ? alt.confidence : null;
    picked.push({ type, confidence });
    if (picked.length === MAX_SUGGESTIONS) break;
  }
  return picked;
}

/** The other types of the current type's family, by label. */
export function familyListFor(currentType: string): string[] {
  return siblingTypes(currentType);
}

/** Known types whose label contains the trimmed text (any case), in taxonomy order, at most 20. */
export function searchTypes(text: string, currentType: string): string[] {
  const needle = text.trim().toLowerCase();
  if (needle === "") return [];
  const current = keyOf(currentType);
  const found: string[] = [];
  for (const type of allTypeKeys()) {
    if (type === current || !documentTypeLabel(type).toLowerCase().includes(needle)) continue;
    found.push(type);
    if (found.length === MAX_SEARCH_RESULTS) break;
  }
  return found;
}

/** Derived rows cleared by a correction: the sum of the numeric counts, anything else 0. */
export function clearedCount(deleted: TypeCorrectionResult["intelligence_deleted"]): number {
  if (!deleted || typeof deleted !== "object") return 0;
  return Object.values(deleted).reduce<number>(
    (sum, value) => sum + (typeof value === "number" && Number.isFinite(value) ? value : 0),
    0,
  );
}

/** What a successful correction did, in the words of the success notification. */
export function correctionDescription(result: TypeCorrectionResult, label: string): string {
  const cleared = clearedCount(result.intelligence_deleted);
  const parts = [`Set to ${label}.`];
  if (cleared > 0) {
    parts.push(
      `${cleared} derived intelligence ${cleared === 1 ? "row" : "rows"} cleared for rebuild.`,
    );
  }
  if (result.reextraction_scheduled === true) {
    parts.push(
      result.reextraction_runner === "temporal"
        ? "Re-extraction queued (durable)."
        : "Re-extraction queued.",
    );
  } else if (cleared > 0) {
    parts.push("Re-extraction not scheduled — run Update Intelligence to rebuild.");
  }
  return parts.join(" ");
}

/** A 0–1 confidence as a whole percent, clamped to 0–100. */
export function confidencePercent(confidence: number): number {
  const clamped = Math.min(1, Math.max(0, Number.isFinite(confidence) ? confidence : 0));
  return Math.round(clamped * 100);
}

export type ConfidenceTone = "high" | "middle" | "low";

export function confidenceTone(confidence: number): ConfidenceTone {
  if (confidence >= 0.85) return "high";
  if (confidence >= 0.7) return "middle";
  return "low";
}

const METHOD_LABELS: Readonly<Record<string, string>> = {
  rule: "Rule",
  llm: "LLM",
  junk_filter: "Junk filter",
  knn: "kNN",
};

export function methodLabel(method: string): string {
  return Object.prototype.hasOwnProperty.call(METHOD_LABELS, method)
    ? METHOD_LABELS[method]
    : method;
}

/** The highlight after an arrow key: one step, held at the list's ends. */
export function moveHighlight(index: number, step: 1 | -1, length: number): number {
  if (length <= 0) return 0;
  return Math.min(length - 1, Math.max(0, index + step));
}
