// Synthetic case records for the Documents tab benchmark: deterministic, shaped like the
// service's case detail record, with document types from data/document-families.json.
import { readFileSync } from "node:fs";

const families = JSON.parse(
  readFileSync(new URL("../../data/document-families.json", import.meta.url), "utf8"),
);
// How often each family turns up in a construction-injury file: medical records, discovery,
// depositions and motion practice dominate; media and investigation are rare.
const FAMILY_WEIGHT = {
  "FAM-MEDICAL": 10,
  "FAM-DISCOVERY": 8,
  "FAM-CORRESPONDENCE": 7,
  "FAM-MOTION": 6,
  "FAM-DEPOSITION": 5,
  "FAM-CONTRACT": 4,
  "FAM-COURT_ORDER": 4,
  "FAM-MISC": 4,
  "FAM-COMMENCE": 3,
  "FAM-RESPONSIVE": 3,
  "FAM-FINANCIAL": 3,
  "FAM-COVERAGE": 3,
  "FAM-SAFETY": 2,
  "FAM-EXPERT": 2,
  "FAM-GOVERNMENT": 2,
  "FAM-INCIDENT": 1,
  "FAM-WORKERS_COMP": 1,
  "FAM-INVESTIGATION": 1,
  "FAM-MEDIA": 1,
};
const WEIGHTED = families.flatMap((family) =>
  Array.from({ length: FAMILY_WEIGHT[family.key] ?? 1 }, () => family),
);

const PEOPLE = ["Rivera", "Chen", "Okafor", "Patel", "Kowalski", "Nguyen", "Garcia", "Murphy"];
const PROVIDERS = [
  "Mount Sinai", "NYU Langone", "Lenox Hill", "Bellevue", "HSS", "Kings County Hospital",
  "Jamaica Hospital", "NY Presbyterian",
];
const PARTIES = ["Metro Builders", "Skyline Scaffold", "Atlas Steel", "Harbor Contracting", "Tower Cranes"];
const SOURCES = ["NYSCEF", "NYSCEF", "NYSCEF", "L_Drive", "L_Drive", "Manual_Upload", "Google_Drive"];
const METHODS = ["rule", "rule", "llm", "llm", "knn"];
const EXTENSIONS = [".pdf", ".pdf", ".pdf", ".pdf", ".pdf", ".docx", ".tif", ".msg", ".jpg"];

function rng(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const pick = (random, list) => list[Math.floor(random() * list.length)];
const two = (n) => String(n).padStart(2, "0");
const title = (key) => key.split("_").map((w) => w[0].toUpperCase() + w.slice(1)).join("_");

function isoDate(random, fromYear, years) {
  const year = fromYear + Math.floor(random() * years);
  return `${year}-${two(1 + Math.floor(random() * 12))}-${two(1 + Math.floor(random() * 28))}`;
}

/** A file name the way they arrive: NYSCEF exports, scanner names, dated office files. */
function fileName(random, type, index, date) {
  const words = title(type);
  const ext = pick(random, EXTENSIONS);
  switch (Math.floor(random() * 7)) {
    case 0:
      return `NYSCEF_Doc_${10 + index}_${words.toUpperCase()}${ext}`;
    case 1:
      return `scan_${String(index).padStart(4, "0")} ${words.replace(/_/g, " ")} ${pick(random, PEOPLE)}${ext}`;
    case 2:
      return `${date ?? isoDate(random, 2019, 6)}_${words}_${pick(random, PARTIES).replace(/ /g, "_")}${ext}`;
    case 3:
      return `L:\\Cases\\${pick(random, PEOPLE)}\\${words.replace(/_/g, " ")} - ${pick(random, PROVIDERS)}${ext}`;
    case 4:
      return `${words.replace(/_/g, "-").toLowerCase()}-${pick(random, PEOPLE).toLowerCase()}-final${ext}`;
    case 5:
      return `Document ${index} ${words.replace(/_/g, " ")} copy${ext}`;
    default:
      return `${pick(random, PEOPLE)} ${words.replace(/_/g, " ")} ${pick(random, PROVIDERS)}${ext}`;
  }
}

/** `count` document records: ~85 % dated, ~8 % still being processed, ~3 % without a type. */
export function syntheticDocuments(count, seed = 11) {
  const random = rng(seed);
  const docs = [];
  for (let i = 1; i <= count; i += 1) {
    const family = pick(random, WEIGHTED);
    const type = pick(random, family.types);
    const dated = random() < 0.85;
    const date = dated ? isoDate(random, 2018, 8) : null;
    const ingested = `${isoDate(random, 2023, 3)}T${two(Math.floor(random() * 24))}:${two(Math.floor(random() * 60))}:00Z`;
    const untyped = random() < 0.03;
    const processing = random() < 0.08;
    const doc = {
      id: 1000 + i,
      document_id: 1000 + i,
      case_id: 1,
      filename: fileName(random, type, i, date),
      source: pick(random, SOURCES),
      content_type: "application/pdf",
      page_count: random() < 0.05 ? null : 1 + Math.floor(random() ** 2 * 400),
      created_at: ingested,
      document_date: date,
      document_type: untyped ? null : type,
      ai_doc_class: untyped ? null : type,
      classification_confidence: untyped ? null : Math.round((0.55 + random() * 0.45) * 100) / 100,
      classification_method: untyped ? null : pick(random, METHODS),
      text_extracted: !processing,
      has_chunks: !processing,
      has_intelligence: !processing && random() < 0.9,
      operational_state: processing ? "active" : "complete",
    };
    if (random() < 0.05) doc.confirmed_document_type = type;
    docs.push(doc);
  }
  return docs;
}

/** The case detail record of `GET /api/cases/1` holding `documents`. */
export function syntheticCase(documents) {
  const complete = documents.filter((d) => d.operational_state === "complete").length;
  return {
    id: 1,
    case_caption: "RIVERA v. Metro Builders LLC",
    claim: { claimant_name: "Luis Rivera", plaintiff_employer: "Skyline Scaffold Inc." },
    nyscef_index_number: "151234/2022",
    court: "Supreme Court of the State of New York, County of Kings",
    county: "Kings",
    accident_date: "2021-06-14",
    case_status: "in_suit",
    defense_firm: "Castellano Brandt Kessler LLP",
    assigned_judge: "Hon. A. Levine",
    document_intelligence: {
      count: documents.filter((d) => d.has_intelligence).length,
      last_analyzed_at: "2025-05-01T12:00:00Z",
      updated_at: "2025-05-01T12:00:00Z",
    },
    case_briefing: null,
    action_items: [],
    notes: [],
    current_counsel: [{ role: "defendant", counsel_firm_name: "Castellano Brandt Kessler LLP" }],
    field_corrections: [],
    documents,
    canonical_truth: {
      received_total: documents.length,
      operational_buckets: {
        complete,
        active: documents.length - complete,
        attention_required: 0,
        pending_runnable: 0,
        accepted_terminal: 0,
      },
    },
  };
}
