import { describe, expect, it } from "vitest";
import type { DocumentRecord } from "./record";
import {
  dateCell,
  documentFolders,
  documentTimeline,
  matchingDocuments,
  nextSort,
  sortDocuments,
  type TableSort,
} from "./views";

const ids = (docs: readonly DocumentRecord[]) => docs.map((d) => d.document_id ?? d.id);
const dateOf = (d: DocumentRecord) =>
  typeof d.document_date === "string" ? d.document_date : null;

describe("search", () => {
  const docs: DocumentRecord[] = [
    { document_id: 112, filename: "letter.pdf" },
    { document_id: 7, filename: "Exhibit 12.pdf" },
    { document_id: 8, filename: "other.pdf" },
    { document_id: 9, original_filename: "Scaffold log.pdf" },
    { document_id: 10, filename: "x.pdf", document_type: "ebt_plaintiff" },
    { document_id: 11, filename: "y.pdf", lex_subtype: "notice_of_claim" },
  ];
  it.each([
    ["12", [112, 7]],
    ["  EXHIBIT ", [7]],
    ["scaffold", [9]],
    ["ebt — plaintiff", [10]],
    ["ebt_plain", [10]],
    ["notice of claim", [11]],
    ["", [112, 7, 8, 9, 10, 11]],
    ["nothing like it", []],
  ])("%j matches %j", (query, expected) => {
    expect(ids(matchingDocuments(docs, query))).toEqual(expected);
  });
});

describe("folders", () => {
  it("groups by family in label order, newest first, the confirmed type winning", () => {
    const folders = documentFolders([
      { id: 1, document_type: "complaint", created_at: "2024-01-01T00:00:00Z" },
      { id: 2, document_type: "medical_record", created_at: "2024-02-01T00:00:00Z" },
      { id: 3, document_type: "summons", created_at: "2024-03-01T00:00:00Z" },
      { id: 4, document_type: "unclassified", confirmed_document_type: "ime_report" },
      { id: 5 },
    ]);
    expect(folders.map((f) => [f.label, ids(f.docs)])).toEqual([
      ["Commencement", [3, 1]],
      ["Medical Records", [2, 4]],
      ["Procedural & Other", [5]],
    ]);
  });
});

describe("timeline", () => {
  it("orders dated documents by date then doc-<id> text, and keeps the undated apart", () => {
    const { dated, undated } = documentTimeline(
      [
        { id: 2, document_date: "2024-05-01" },
        { id: 30, document_date: "2024-01-01" },
        { id: 4, document_date: "2024-01-01" },
        { id: 5 },
        { id: 6, document_date: "" },
      ],
      dateOf,
    );
    // "doc-30" sorts before "doc-4" as text.
    expect(ids(dated)).toEqual([30, 4, 2]);
    expect(ids(undated)).toEqual([5, 6]);
  });

  it("with no dated documents lists them all as undated", () => {
    const { dated, undated } = documentTimeline([{ id: 1 }, { id: 2 }], dateOf);
    expect(dated).toEqual([]);
    expect(ids(undated)).toEqual([1, 2]);
  });
});

describe("table", () => {
  const docs: DocumentRecord[] = [
    { id: 1, filename: "b.pdf", page_count: 10, created_at: "2024-01-02", source: "NYSCEF" },
    { id: 2, filename: "a.pdf", created_at: "2024-01-03", source: "L_Drive" },
    { id: 3, filename: "c.pdf", page_count: 2, created_at: "2024-01-01" },
    { id: 4, filename: "d.pdf", page_count: null, created_at: "2024-01-03" },
  ];
  it.each<[TableSort, number[]]>([
    [{ column: "Ingested", direction: "desc" }, [2, 4, 1, 3]],
    [{ column: "Pages", direction: "asc" }, [2, 4, 3, 1]],
    [{ column: "Pages", direction: "desc" }, [1, 3, 2, 4]],
    [{ column: "Name", direction: "asc" }, [2, 1, 3, 4]],
    [{ column: "Source", direction: "asc" }, [3, 4, 2, 1]],
  ])("%j sorts to %j (ties keep the record order)", (sort, expected) => {
    expect(ids(sortDocuments(docs, sort, dateOf))).toEqual(expected);
  });

  it("flips the sorted column and starts another ascending", () => {
    const start: TableSort = { column: "Ingested", direction: "desc" };
    expect(nextSort(start, "Ingested")).toEqual({ column: "Ingested", direction: "asc" });
    expect(nextSort(start, "Pages")).toEqual({ column: "Pages", direction: "asc" });
  });

  it.each([
    ["2024-03-01T10:00:00Z", "2024-03-01"],
    ["2024-03-01", "2024-03-01"],
    ["03/01/2024", "—"],
    [null, "—"],
  ])("date cell of %j is %j", (value, expected) => {
    expect(dateCell(value)).toBe(expected);
  });
});
