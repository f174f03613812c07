import { describe, expect, it } from "vitest";
import { acceptedUploadType } from "./uploadTypes";

describe("accepted types", () => {
  it.each([
    ["Report.PDF", "application/pdf"],
    ["photo.JPG", "image/jpeg"],
    ["scan.tif", "image/tiff"],
    ["letter.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
    ["mail.msg", "application/vnd.ms-outlook"],
    ["notes.txt", null],
    ["bundle.zip", null],
    ["README", null],
    ["archive.pdf.zip", null],
  ])("%s → %s", (name, type) => expect(acceptedUploadType(name)).toBe(type));
});
