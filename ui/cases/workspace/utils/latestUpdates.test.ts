import { describe, expect, it } from "vitest";
import type { CaseDocument } from "./caseRecord";
import { latestUpdateRows } from "./latestUpdates";

const doc = (id: number, created_at: string, extra: Partial<CaseDocument> = {}): CaseDocument => ({
  id,
  filename: `doc-${id}.pdf`,
  created_at,
  ...extra,
});

describe("latestUpdateRows", () => {
  it("counts and lists only the documents of the latest UTC ingestion day", () => {
    const documents = [
      doc(1, "2026-03-01T12:00:00Z", { has_intelligence: true, has_chunks: true }),
      doc(2, "2026-03-04T13:00:00Z", { text_extracted: true }),
      doc(3, "2026-03-04T10:00:00Z"),
      doc(4, "2026-03-04T12:00:00Z"),
      doc(5, "2026-03-04T09:00:00Z"),
      doc(6, "not a date"),
    ];
    const rows = latestUpdateRows({ documents }, null);
    const intake = rows.find((r) => r.key === "intake");
    expect(intake?.value).toBe("Case file last changed Mar 4, 2026");
    expect(intake?.detail).toBe("4 documents ingested Mar 4, 2026");
    expect(intake?.documents?.map((d) => d.id)).toEqual([2, 3, 4, 5]);
    expect(rows.find((r) => r.key === "ingested")).toMatchObject({
      value: "Mar 1, 2026",
      detail: "6 documents currently on file",
    });
    expect(rows.find((r) => r.key === "freshness")).toMatchObject({
      value: "Intelligence not run",
      detail: "1 document analyzed",
    });
    expect(rows.find((r) => r.key === "search")).toMatchObject({
      value: "1 document indexed for chat",
      detail: "1 document text extracted",
    });
  });

  it("tells a case without documents so, with plural zero counts", () => {
    const rows = latestUpdateRows({}, null);
    expect(rows.map((r) => r.key)).toEqual(["intake", "freshness", "search"]);
    expect(rows[0]).toMatchObject({
      value: "No documents ingested yet",
      detail: "This will update when documents are added to the case.",
    });
    expect(rows[1].detail).toBe(
      "Document intelligence has not produced analyzed-document counts yet.",
    );
    expect(rows[2]).toMatchObject({
      value: "0 documents indexed for chat",
      detail: "0 documents text extracted",
    });
  });

  it.each([
    [{ has_briefing: true, count: 3, since: "2026-02-10" }, "3 new documents after briefing"],
    [{ has_briefing: true, count: 1 }, "1 new document after briefing"],
    [{ has_briefing: true, count: 0 }, null],
    [{ has_briefing: false, count: 4 }, null],
  ])("since-briefing %j gives %j", (record, value) => {
    const row = latestUpdateRows(
      { case_briefing: { generated_at: "2026-02-10T12:00:00Z" } },
      record,
    ).find((r) => r.key === "since");
    expect(row?.value ?? null).toBe(value);
  });
});
