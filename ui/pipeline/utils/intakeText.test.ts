import { describe, expect, it } from "vitest";
import { formatByteSize, parseDriveFolderRef } from "./intakeText";

describe("parseDriveFolderRef", () => {
  it.each<[string | null, string]>([
    ["https://drive.google.com/drive/folders/1AbC-_9?usp=sharing", "1AbC-_9"],
    ["https://drive.google.com/drive/u/0/folders/1AbC-_9", "1AbC-_9"],
    ["https://drive.google.com/open?id=XyZ_1", "XyZ_1"],
    ["https://drive.google.com/open?usp=x&id=XyZ_1&resourcekey=k", "XyZ_1"],
    // A folder path wins over an id parameter in the same link.
    ["https://drive.google.com/drive/folders/PATH1?id=PARAM2", "PATH1"],
    ["  1AbC-_9  ", "1AbC-_9"],
    // Not a folder link: used as typed, trimmed; no partial match on "folders" without slashes.
    ["myfolders", "myfolders"],
    ["https://drive.google.com/drive/folders/", "https://drive.google.com/drive/folders/"],
    ["", ""],
    [null, ""],
  ])("%j gives %j", (text, id) => {
    expect(parseDriveFolderRef(text)).toBe(id);
  });
});

describe("formatByteSize", () => {
  it.each<[number | null | undefined, string]>([
    [undefined, "0 B"],
    [null, "0 B"],
    [0, "0 B"],
    [-5, "0 B"],
    [Number.NaN, "0 B"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1.0 KB"],
    [1536, "1.5 KB"],
    [10 * 1024, "10 KB"],
    [1_048_576, "1.0 MB"],
    [10_485_760, "10 MB"],
    [5.5 * 1024 ** 3, "5.5 GB"],
    // TB is the largest unit; larger values stay in it.
    [2048 * 1024 ** 4, "2048 TB"],
  ])("%s bytes read %j", (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});
