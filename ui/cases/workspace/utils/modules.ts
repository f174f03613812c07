/** Practice modules of the Modules tab: membership, the stored layout and the provenance line. */

import { documentTaxonomy } from "@/chat";
import type { Prefs } from "@/core/theme/prefs";
import type { CaseRecord } from "./caseRecord";
import { displayType, textOf, type DocumentRecord } from "./documents/record";
import { parseDate, shortDate } from "./format";
import type { CasePulse } from "./refresh/pulse";

const { familyOfType } = documentTaxonomy;

export type ModuleKey = "investigation" | "discovery" | "motion_practice" | "work_product";

export interface PracticeModule {
  key: ModuleKey;
  title: string;
  description: string;
  families: readonly string[];
  /** The template categories offered in the module. */
  categories: readonly string[];
}

export const PRACTICE_MODULES: readonly PracticeModule[] = [
  {
    key: "investigation",
    title: "Investigation",
    description: "Evidence, incident, medical, background facts, and safety compliance.",
    families: [
      "FAM-INCIDENT",
      "FAM-MEDICAL",
      "FAM-EXPERT",
      "FAM-GOVERNMENT",
      "FAM-INVESTIGATION",
      "FAM-SAFETY",
      "FAM-MEDIA",
      "FAM-WORKERS_COMP",
    ],
    categories: ["investigation"],
  },
  {
    key: "discovery",
    title: "Discovery",
    description: "Productions, depositions, discovery correspondence, and disputes.",
    families: ["FAM-DISCOVERY", "FAM-DEPOSITION", "FAM-CORRESPONDENCE"],
    categories: ["discovery"],
  },
  {
    key: "motion_practice",
    title: "Motion Practice",
    description: "Pleadings, motions, MSJ, court orders, and argument outlines.",
    families: ["FAM-MOTION", "FAM-COURT_ORDER", "FAM-RESPONSIVE", "FAM-COMMENCE", "FAM-MISC"],
    categories: ["motion_practice"],
  },
  {
    key: "work_product",
    title: "Drafts & Deliverables",
    description: "What the platform and the team produced: drafts, briefings, exports.",
    families: [],
    categories: ["work_product", "coverage"],
  },
];

/** The keys of every module whose families hold the family of the document's type. */
export function modulesOfDocument(doc: DocumentRecord): ModuleKey[] {
  const family = familyOfType(displayType(doc));
  return PRACTICE_MODULES.filter((m) => m.families.includes(family)).map((m) => m.key);
}

export interface ModuleDocuments {
  total: number;
  /** The most recently ingested, newest first. */
  recent: DocumentRecord[];
}

export const RECENT_MODULE_DOCUMENTS = 4;

export function moduleDocuments(
  documents: readonly DocumentRecord[],
  key: ModuleKey,
): ModuleDocuments {
  const members = documents.filter((doc) => modulesOfDocument(doc).includes(key));
  const created = (doc: DocumentRecord) =>
    typeof doc.created_at === "string" ? doc.created_at : "";
  const recent = [...members]
    .sort((a, b) => (created(a) < created(b) ? 1 : created(a) > created(b) ? -1 : 0))
    .slice(0, RECENT_MODULE_DOCUMENTS);
  return { total: members.length, recent };
}

/** The document button's text: the file name, else the type label. */
export function moduleDocumentLabel(doc: DocumentRecord): string {
  return textOf(doc.filename) ?? documentTaxonomy.documentTypeLabel(displayType(doc));
}

export interface WorkflowTemplate {
  id: string;
  title: string;
  description?: string | null;
  category?: string | null;
}

/** The templates a module offers; none in read-only mode. */
export function moduleWorkflows(
  templates: readonly WorkflowTemplate[],
  key: ModuleKey,
  readOnly: boolean,
): WorkflowTemplate[] {
  if (readOnly) return [];
  const module = PRACTICE_MODULES.find((m) => m.key === key);
  if (!module) return [];
  return templates.filter(
    (t) => typeof t.category === "string" && module.categories.includes(t.category),
  );
}

/** Which modules are collapsed and which hidden; each a set of module keys. */
export interface ModuleLayout {
  collapsed: Record<string, true>;
  hidden: Record<string, true>;
}

export const DEFAULT_LAYOUT: ModuleLayout = { collapsed: {}, hidden: {} };

export type ModuleChange =
  | { kind: "collapse"; key: ModuleKey }
  | { kind: "hide"; key: ModuleKey }
  | { kind: "show"; key: ModuleKey };

const isObject = (v: unknown): v is Record<string, unknown> =>
  typeof v === "object" && v !== null && !Array.isArray(v);

function trueKeys(value: unknown): Record<string, true> {
  const out: Record<string, true> = {};
  if (isObject(value)) for (const [k, v] of Object.entries(value)) if (v === true) out[k] = true;
  return out;
}

/** The layout the preferences hold; anything malformed counts as nothing collapsed or hidden. */
export function layoutOfPrefs(prefs: Prefs | null | undefined): ModuleLayout {
  const stored = prefs?.case_modules;
  if (!isObject(stored)) return DEFAULT_LAYOUT;
  return { collapsed: trueKeys(stored.collapsed), hidden: trueKeys(stored.hidden) };
}

function without(map: Record<string, true>, key: string): Record<string, true> {
  const next = { ...map };
  delete next[key];
  return next;
}

/** Collapsing toggles the key in `collapsed`; hiding sets it in `hidden`; showing removes it. */
export function applyModuleChange(layout: ModuleLayout, change: ModuleChange): ModuleLayout {
  switch (change.kind) {
    case "collapse":
      return {
        ...layout,
        collapsed: layout.collapsed[change.key]
          ? without(layout.collapsed, change.key)
          : { ...layout.collapsed, [change.key]: true },
      };
    case "hide":
      return { ...layout, hidden: { ...layout.hidden, [change.key]: true } };
    case "show":
      return { ...layout, hidden: without(layout.hidden, change.key) };
  }
}

/**
 * The whole preferences object as read, with the change applied to `case_modules`; other
 * members of `case_modules` and every other preference are kept.
 */
export function prefsWithModuleChange(prefs: Prefs, change: ModuleChange): Prefs {
  const stored = isObject(prefs.case_modules) ? prefs.case_modules : {};
  const layout = applyModuleChange(layoutOfPrefs(prefs), change);
  return { ...prefs, case_modules: { ...stored, ...layout } };
}

export interface ProvenanceLine {
  state: "Stale" | "Current";
  detail: string;
  evidenceUpdated: string | null;
}

const DEPOSITION_PROJECTION = "deposition_intelligence";

/** The deposition projection's line, when the pulse holds that projection with rows. */
export function provenanceLine(pulse: CasePulse | null | undefined): ProvenanceLine | null {
  const projections = Array.isArray(pulse?.projection_freshness) ? pulse.projection_freshness : [];
  const projection = projections.find((p) => isObject(p) && p.projection === DEPOSITION_PROJECTION);
  const rows = projection?.rows;
  if (!projection || typeof rows !== "number" || !(rows > 0)) return null;
  const built = parseDate(projection.last_built_at);
  const stale = projection.stale === true;
  const updated = stale ? parseDate(projection.latest_assertion_at) : null;
  return {
    state: stale ? "Stale" : "Current",
    detail: `${rows} ${rows === 1 ? "row" : "rows"}${built ? ` · built ${shortDate(built)}` : ""}`,
    evidenceUpdated: updated ? `evidence updated ${shortDate(updated)}` : null,
  };
}

/** The venue the Labor Law analysis is read against: "<county> Supreme Court", else the court. */
export function venueName(record: CaseRecord): string | null {
  if (record.county && record.county.trim() !== "") return `${record.county} Supreme Court`;
  return record.court && record.court.trim() !== "" ? record.court : null;
}
