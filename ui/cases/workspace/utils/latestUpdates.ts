import {
  documentsOf,
  type CaseDocument,
  type CaseRecord,
  type NewSinceBriefing,
} from "./caseRecord";
import { countPhrase, freshnessDate, parseDate, shortDate } from "./format";

export interface UpdateRow {
  key: string;
  label: string;
  value: string;
  detail: string;
  documents?: CaseDocument[];
  highlight?: boolean;
}

function ingestionInstant(doc: CaseDocument): Date | null {
  if (typeof doc.created_at !== "string") return null;
  const date = new Date(doc.created_at);
  return Number.isNaN(date.getTime()) ? null : date;
}

const utcDay = (date: Date) => date.toISOString().slice(0, 10);

/** The rows of the Latest Updates card, computed from the record's documents and dates. */
export function latestUpdateRows(
  record: CaseRecord,
  sinceBriefing: NewSinceBriefing | null | undefined,
): UpdateRow[] {
  const docs = documentsOf(record);
  const ingested = docs
    .map((doc) => ({ doc, at: ingestionInstant(doc) }))
    .filter((x): x is { doc: CaseDocument; at: Date } => x.at !== null);
  const rows: UpdateRow[] = [];

  if (ingested.length > 0) {
    const latest = ingested.reduce((a, b) => (b.at > a.at ? b : a));
    const earliest = ingested.reduce((a, b) => (b.at < a.at ? b : a));
    const day = utcDay(latest.at);
    const dayDocs = ingested.filter((x) => utcDay(x.at) === day).map((x) => x.doc);
    const [y, m, d] = day.split("-").map(Number);
    rows.push({
      key: "intake",
      label: "Latest document intake",
      value: `Case file last changed ${shortDate(latest.at)}`,
      detail: `${countPhrase(dayDocs.length, "document")} ingested ${shortDate(new Date(y, m - 1, d))}`,
      documents: dayDocs,
    });
    rows.push({
      key: "ingested",
      label: "Case ingested",
      value: shortDate(earliest.at),
      detail: `${countPhrase(docs.length, "document")} currently on file`,
    });
  } else {
    rows.push({
      key: "intake",
      label: "Latest document intake",
      value: "No documents ingested yet",
      detail: "This will update when documents are added to the case.",
    });
  }

  const fresh = freshnessDate(record);
  const analyzed = docs.filter((doc) => doc.has_intelligence === true).length;
  rows.push({
    key: "freshness",
    label: "Intelligence freshness",
    value: fresh ? `Current through ${shortDate(fresh)}` : "Intelligence not run",
    detail:
      analyzed > 0
        ? `${countPhrase(analyzed, "document")} analyzed`
        : "Document intelligence has not produced analyzed-document counts yet.",
  });

  const indexed = docs.filter((doc) => doc.has_chunks === true).length;
  const extracted = docs.filter((doc) => doc.text_extracted === true).length;
  rows.push({
    key: "search",
    label: "Search readiness",
    value: `${countPhrase(indexed, "document")} indexed for chat`,
    detail: `${countPhrase(extracted, "document")} text extracted`,
  });

  const briefed = parseDate(record.case_briefing?.generated_at);
  if (briefed) {
    rows.push({
      key: "briefing",
      label: "Briefing",
      value: `Generated ${shortDate(briefed)}`,
      detail: "Use Regenerate Briefing after a material document update.",
    });
  }

  const count = sinceBriefing?.count;
  if (sinceBriefing?.has_briefing === true && typeof count === "number" && count > 0) {
    const since = parseDate(sinceBriefing.since);
    rows.push({
      key: "since",
      label: "Since last briefing",
      value: `${countPhrase(count, "new document")} after briefing`,
      detail: since ? `Since ${shortDate(since)}` : "",
      highlight: true,
    });
  }
  return rows;
}

/** Button text of a listed document. */
export function documentTitle(doc: CaseDocument, id: number | null): string {
  return doc.original_filename || doc.filename || `Document #${id ?? "?"}`;
}
