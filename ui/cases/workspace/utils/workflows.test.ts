import { describe, expect, it } from "vitest";
import {
  contentDispositionName,
  retryOutcome,
  runFileName,
  runStatusLabel,
  stageView,
} from "./workflows";

describe("stageView", () => {
  it.each([
    ["queued", null, 15, "Queued for drafting..."],
    ["fetching_facts", null, 40, "Step 1: Extracting Case Facts & Citations..."],
    ["searching_caselaw", null, 70, "Step 2: Indexing Appellate Precedents..."],
    [
      "drafting_document",
      "the local drafter",
      90,
      "Step 3: Drafting document with the local drafter...",
    ],
    ["drafting_document", null, 90, "Step 3: Drafting document..."],
    ["complete", null, 100, null],
    [undefined, null, 100, null],
  ])("shows %s (drafter %s) at %d%%", (stage, drafter, percent, text) => {
    expect(stageView(stage, drafter)).toEqual({ percent, text });
  });
});

describe("run statuses", () => {
  it.each([
    ["queued", "Queued", "follow"],
    ["running", "Running", "follow"],
    ["complete", "Complete", "complete"],
    ["failed", "Failed", "failed"],
    ["paused", "Queued", "follow"],
  ])("%s reads %s and a retry answering it is %s", (status, label, outcome) => {
    expect(runStatusLabel(status)).toBe(label);
    expect(retryOutcome(status)).toBe(outcome);
  });
});

describe("contentDispositionName", () => {
  it.each([
    [
      "a quoted ASCII name",
      'attachment; filename="Tender - Ruiz - TAR-12.docx"',
      "Tender - Ruiz - TAR-12.docx",
    ],
    ["an unquoted name", "attachment; filename=draft.docx", "draft.docx"],
    ["escaped quotes and a semicolon", 'attachment; filename="A \\"B\\"; C.docx"', 'A "B"; C.docx'],
    [
      "the UTF-8 name over the ASCII one",
      "attachment; filename=\"Tender - Munoz.docx\"; filename*=UTF-8''Tender%20-%20Mu%C3%B1oz%20%E2%80%94%20TAR-12.docx",
      "Tender - Muñoz — TAR-12.docx",
    ],
    [
      "the UTF-8 name written first",
      "attachment; FILENAME*=utf-8''%C3%A9.docx; filename=e.docx",
      "é.docx",
    ],
    [
      "a broken UTF-8 name falls back",
      "attachment; filename*=UTF-8''%E2%80; filename=plain.docx",
      "plain.docx",
    ],
    [
      "another charset falls back",
      "attachment; filename*=ISO-8859-1''x%E9.docx; filename=x.docx",
      "x.docx",
    ],
    [
      "the service's form of a title with quotes, a slash and non-ASCII",
      "attachment; filename=\"Tender _A_B_ _ Mu_oz.docx\"; filename*=UTF-8''Tender%20%22A%2FB%22%20%E2%80%93%20Mu%C3%B1oz.docx",
      'Tender "A/B" – Muñoz.docx',
    ],
    ["no name", "attachment", null],
    ["an empty name", 'attachment; filename=""', null],
    ["no header", null, null],
  ])("reads %s", (_name, header, expected) => {
    expect(contentDispositionName(header)).toBe(expected);
  });

  it("falls back to <title>_Run_<run id>.docx", () => {
    expect(runFileName(null, "Draft", "4f0c")).toBe("Draft_Run_4f0c.docx");
    expect(runFileName("attachment", "Incident chronology", "ab")).toBe(
      "Incident chronology_Run_ab.docx",
    );
  });
});
