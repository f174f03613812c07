import { describe, expect, it } from "vitest";
import {
  isJunkFile,
  isJunkPath,
  sizeInMb,
  UPLOAD_PICKER_ACCEPT,
  uploadExtension,
  validateUploadFile,
} from "./uploadRules";

/** A file of `size` bytes that allocates nothing. */
function fileOf(name: string, size: number, type = ""): File {
  const file = new File([], name, { type });
  Object.defineProperty(file, "size", { value: size });
  return file;
}

describe("validateUploadFile", () => {
  it.each<[string, File | null, string | null]>([
    ["no file", null, "No file selected"],
    [
      "an empty file",
      fileOf("a.pdf", 0, "application/pdf"),
      "File is empty (0 bytes). Please try again or use the file picker instead of drag-and-drop.",
    ],
    [
      "a type and extension both refused",
      fileOf("notes.txt", 10, "text/plain"),
      'File type "text/plain" is not allowed. Accepted: PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG.',
    ],
    ["a .pdf reported as text/plain", fileOf("brief.pdf", 10, "text/plain"), null],
    ["an accepted type with an odd name", fileOf("scan", 10, "image/tiff"), null],
    ["no reported type", fileOf("archive.zip", 10, ""), null],
    ["upper-case extension", fileOf("REPORT.PDF", 10, "application/x-unknown"), null],
    ["exactly the limit", fileOf("big.pdf", 104_857_600, "application/pdf"), null],
    [
      "one byte over the limit",
      fileOf("big.pdf", 104_857_601, "application/pdf"),
      "File is too large (100.0 MB). Maximum size is 100 MB.",
    ],
    [
      "empty wins over a bad type",
      fileOf("x.exe", 0, "application/x-msdownload"),
      "File is empty (0 bytes). Please try again or use the file picker instead of drag-and-drop.",
    ],
  ])("%s", (_what, file, expected) => expect(validateUploadFile(file)).toBe(expected));
});

describe("junk", () => {
  it.each<[string, boolean]>([
    ["report.pdf", false],
    [".DS_Store", true],
    ["Case/.DS_Store", true],
    ["Thumbs.db", true],
    ["Case/._report.pdf", true],
    ["Case/__MACOSX/report.pdf", true],
    ["__MACOSX/report.pdf", true],
    ["Case\\sub\\Thumbs.db", true],
    ["Case/sub/", true],
    ["Case/my__MACOSX.pdf", false],
  ])("%s → %s", (path, junk) => expect(isJunkPath(path)).toBe(junk));

  it("reads a dropped file's folder path when it has one", () => {
    const file = new File([], "report.pdf");
    Object.defineProperty(file, "webkitRelativePath", { value: "Case/__MACOSX/report.pdf" });
    expect(isJunkFile(file)).toBe(true);
    expect(isJunkFile(new File([], "report.pdf"))).toBe(false);
  });
});

describe("facts for timing", () => {
  it.each<[string, string]>([
    ["a.PDF", ".pdf"],
    ["archive.tar.gz", ".gz"],
    ["README", ""],
  ])("extension of %s is %s", (name, ext) => expect(uploadExtension(name)).toBe(ext));

  it.each<[number, number]>([
    [0, 0],
    [1_048_576, 1],
    [1_500_000, 1.43],
  ])("%d bytes is %d MiB", (bytes, mb) => expect(sizeInMb(bytes)).toBe(mb));

  it("offers the nine extensions to the file picker", () => {
    expect(UPLOAD_PICKER_ACCEPT).toBe(".pdf,.png,.jpg,.jpeg,.tif,.tiff,.doc,.docx,.msg");
  });
});
