import { describe, expect, it } from "vitest";
import { documentDisplayName } from "./displayName";

describe("documentDisplayName", () => {
  it.each([
    ["2024-03-01_scan_003_medical_records_final.pdf", undefined, "Medical Records"],
    ["Docket sheet.pdf", undefined, "Docket Sheet"],
    ["doc_12 lease agreement.docx", undefined, "Lease Agreement"],
    ["Documents list.pdf", undefined, "Documents List"],
    ["IMG1234.jpg", "photograph", "Photograph"],
    ["image-7_site view.png", undefined, "Site View"],
    ["Scanner manual.pdf", undefined, "Scanner Manual"],
    ["2023_11_02 - Deposition of J. Smith copy.pdf", undefined, "Deposition Of J. Smith"],
    ["C:\\Users\\paralegal\\Desktop\\notice_of_claim.PDF", undefined, "Notice Of Claim"],
    ["/exports/nyscef/Summons   and  complaint.pdf", undefined, "Summons And Complaint"],
    ["o'brien letter.txt", undefined, "O'brien Letter"],
    ["report.backup2024", undefined, "Report.backup2024"],
    ["Untitled", undefined, "Untitled"],
    ["Untitled", "complaint", "Complaint"],
    ["", "complaint", "Complaint"],
    ["   ", undefined, "Untitled"],
    ["scan_0001.pdf", "medical_record", "Medical Record"],
    ["scan_0001.pdf", undefined, "scan_0001.pdf"],
  ])("%j (type %j) → %j", (filename, type, expected) => {
    expect(documentDisplayName({ id: 1, filename, document_type: type })).toBe(expected);
  });
});
