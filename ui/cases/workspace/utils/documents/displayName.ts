import type { DocumentRecord } from "./record";
import { typeLabelOf } from "./record";

const SEP = "[\\s_.-]";
const LEADING_DATE = new RegExp(`^\\d{4}[-_]\\d{2}[-_]\\d{2}${SEP}*`);
// Whole words only: "doc" goes from "doc_12 lease" but "Docket sheet" keeps its name.
const LEADING_SCAN_WORD = new RegExp(
  `^(?:document|image|scan|img|doc)(?=$|${SEP}|\\d)[\\s_.\\-\\d]*`,
  "i",
);
const TRAILING_COPY = new RegExp(`${SEP}+(?:copy|final)$`, "i");
const EXTENSION = /\.[A-Za-z0-9]{1,5}$/;

/** Words are what the spaces separate: "third-party" becomes "Third-party". */
function capitaliseWords(text: string): string {
  return text.replace(
    /(^|\s)(\p{Ll})/gu,
    (_m, lead: string, letter: string) => lead + letter.toUpperCase(),
  );
}

/** The name a file goes by in the list, cleaned of paths, extensions, scan prefixes and dates. */
export function documentDisplayName(doc: DocumentRecord): string {
  const stored = typeof doc.filename === "string" ? doc.filename : "";
  const filename = stored.trim();
  const label = typeLabelOf(doc);
  if (filename === "" || filename === "Untitled") {
    if (label !== "unknown") return label;
    return filename || "Untitled";
  }
  let name = filename.slice(Math.max(filename.lastIndexOf("/"), filename.lastIndexOf("\\")) + 1);
  name = name.replace(EXTENSION, "");
  name = name.replace(LEADING_DATE, "");
  name = name.replace(LEADING_SCAN_WORD, "");
  name = name.replace(TRAILING_COPY, "");
  name = name.replace(/_/g, " ").replace(/\s+/g, " ").trim();
  if (name !== "") return capitaliseWords(name);
  return label !== "unknown" ? label : stored;
}
