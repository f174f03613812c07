import { EXTRA_TYPES, FAMILIES, TYPE_ALIASES, TYPE_LABELS } from "./taxonomyData";

export const MISC_FAMILY = "FAM-MISC";
const DEFAULT_COLOR = "#94a3b8";

const FAMILY_BY_KEY = new Map(FAMILIES.map((f) => [f.key, f]));
const FAMILY_OF_TABLE_KEY = new Map(FAMILIES.flatMap((f) => f.types.map((t) => [t, f.key])));
const ALL_TYPE_KEYS = FAMILIES.flatMap((f) => f.types);
const LEGACY_GROUPS: Readonly<Record<string, string>> = {
  "incident & safety": "FAM-SAFETY",
  correspondence: "FAM-CORRESPONDENCE",
  "contracts & insurance": "FAM-CONTRACT",
  "financial & coverage": "FAM-COVERAGE",
  other: "FAM-MISC",
};
const UPPER_WORDS: Readonly<Record<string, string>> = {
  Bop: "BOP",
  Ebt: "EBT",
  Ime: "IME",
  Msj: "MSJ",
  Nyscef: "NYSCEF",
  Osha: "OSHA",
};

const own = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** A backend type value as a key: after the last colon, spaces and hyphens as underscores. */
export function normalizeTypeKey(value: unknown): string | null {
  if (typeof value !== "string") return null;
  let text = value.trim();
  if (text === "") return null;
  const colon = text.lastIndexOf(":");
  if (colon !== -1) text = text.slice(colon + 1).trim();
  const key = text
    .replace(/[\s-]+/g, "_")
    .replace(/[^\p{L}\p{N}_]/gu, "")
    .toLowerCase();
  return key === "" ? null : key;
}

export function humanizeTypeKey(value: unknown): string {
  const key = normalizeTypeKey(value);
  if (key === null || key === "unknown") return "unknown";
  return key
    .replace(/^lex_/, "")
    .replace(/_/g, " ")
    .replace(/(^|\s)(\S)/g, (_m, space: string, first: string) => space + first.toUpperCase())
    .replace(/\b(Bop|Ebt|Ime|Msj|Nyscef|Osha)\b/g, (word) => UPPER_WORDS[word]);
}

export function documentTypeLabel(value: unknown): string {
  const key = normalizeTypeKey(value);
  if (key === null) return humanizeTypeKey(value);
  if (FAMILY_OF_TABLE_KEY.has(key))
    return own(TYPE_LABELS, key) ? TYPE_LABELS[key] : humanizeTypeKey(key);
  if (own(EXTRA_TYPES, key)) return EXTRA_TYPES[key].label ?? humanizeTypeKey(key);
  if (own(TYPE_ALIASES, key)) return documentTypeLabel(TYPE_ALIASES[key]);
  return humanizeTypeKey(key);
}

export function familyOfType(value: unknown): string {
  const key = normalizeTypeKey(value);
  if (key === null) return MISC_FAMILY;
  const family = FAMILY_OF_TABLE_KEY.get(key);
  if (family) return family;
  if (own(EXTRA_TYPES, key)) return EXTRA_TYPES[key].family;
  if (own(TYPE_ALIASES, key)) return FAMILY_OF_TABLE_KEY.get(TYPE_ALIASES[key]) ?? MISC_FAMILY;
  return MISC_FAMILY;
}

export const familyLabel = (key: string) => FAMILY_BY_KEY.get(key)?.label ?? key;
export const familyColor = (key: string) => FAMILY_BY_KEY.get(key)?.color ?? DEFAULT_COLOR;

export function resolveFamilyKey(value: unknown): string | null {
  if (typeof value !== "string" || value.trim() === "") return null;
  if (FAMILY_BY_KEY.has(value)) return value;
  const lower = value.trim().toLowerCase();
  if (own(LEGACY_GROUPS, lower)) return LEGACY_GROUPS[lower];
  return FAMILIES.find((f) => f.label.toLowerCase() === lower)?.key ?? null;
}

type DocumentRecord = Record<string, unknown>;

function lexRecord(doc: DocumentRecord): DocumentRecord | null {
  for (const name of ["lex", "lex_taxonomy", "lex_classification", "oz_lex"]) {
    const value = doc[name];
    if (value !== undefined && value !== null) {
      return typeof value === "object" && !Array.isArray(value) ? (value as DocumentRecord) : null;
    }
  }
  return null;
}

export function lexSubtype(doc: DocumentRecord): string | null {
  const direct = ["lex_subtype", "lex_document_type", "lex_doc_type", "lex_type", "lex_tag"].map(
    (name) => doc[name],
  );
  if (typeof doc.lex_classification === "string") direct.push(doc.lex_classification);
  const lex = lexRecord(doc);
  const nested = lex
    ? ["subtype", "document_type", "doc_type", "type", "tag", "classification"].map((n) => lex[n])
    : [];
  for (const value of [...direct, ...nested]) {
    const key = normalizeTypeKey(value);
    if (key !== null) return key;
  }
  return null;
}

export function lexSubtypeLabel(doc: DocumentRecord): string | null {
  const key = lexSubtype(doc);
  return key === null ? null : documentTypeLabel(key);
}

export function lexFamily(doc: DocumentRecord): string | null {
  const lex = lexRecord(doc);
  const candidates = [doc.lex_frontend_family, doc.frontend_family, doc.lex_family];
  if (lex) candidates.push(lex.frontend_family, lex.family);
  for (const value of candidates) {
    const key = resolveFamilyKey(value);
    if (key !== null) return key;
  }
  const subtype = lexSubtype(doc);
  return subtype === null ? null : (FAMILY_OF_TABLE_KEY.get(subtype) ?? null);
}

export function isClassifiedType(value: unknown): boolean {
  const key = normalizeTypeKey(value);
  return key !== null && key !== "unknown" && key !== "unclassified" && key !== "junk";
}

export function familyOfDocument(doc: DocumentRecord): string {
  const type = [doc.confirmed_document_type, doc.document_type, doc.ai_doc_class].find(
    (value) => value !== undefined && value !== null && value !== "",
  );
  if (isClassifiedType(type)) return familyOfType(type);
  return lexFamily(doc) ?? familyOfType(type ?? "unknown");
}

export const isLexUnmapped = (doc: DocumentRecord) =>
  lexSubtype(doc) !== null && lexFamily(doc) === null;

export function siblingTypes(value: unknown): string[] {
  const own_key = normalizeTypeKey(value);
  const family = FAMILY_BY_KEY.get(familyOfType(value));
  if (!family) return [];
  const collator = new Intl.Collator();
  return family.types
    .filter((t) => t !== own_key)
    .sort((a, b) => collator.compare(documentTypeLabel(a), documentTypeLabel(b)));
}

export const allTypeKeys = (): string[] => [...ALL_TYPE_KEYS];
