import { describe, expect, it } from "vitest";
import { collectDroppedFiles, type DropData } from "./collectDroppedFiles";

type Node = string | { [name: string]: Node };

/** A file-system entry over an in-memory tree; folders hand out children two per batch. */
function entry(name: string, node: Node, parent = ""): unknown {
  const fullPath = `${parent}/${name}`;
  if (typeof node === "string") {
    return {
      isFile: true,
      isDirectory: false,
      name,
      fullPath,
      file: (ok: (f: File) => void) => ok(new File([node], name)),
    };
  }
  const children = Object.entries(node).map(([n, child]) => entry(n, child, fullPath));
  return {
    isFile: false,
    isDirectory: true,
    name,
    fullPath,
    createReader: () => {
      let at = 0;
      return {
        readEntries: (ok: (entries: unknown[]) => void) => {
          ok(children.slice(at, at + 2));
          at += 2;
        },
      };
    },
  };
}

function drop(entries: unknown[], files: File[] = []): DropData {
  return { items: entries.map((e) => ({ webkitGetAsEntry: () => e })), files };
}

const names = (files: File[]) => files.map((f) => f.name);

describe("collectDroppedFiles", () => {
  it("walks dropped folders in order, across batches, leaving clutter out", async () => {
    const folder = entry("Case", {
      "a.pdf": "A",
      ".DS_Store": "x",
      sub: { "b.docx": "B", "._b.docx": "x", "c.png": "C" },
      __MACOSX: { "a.pdf": "x" },
      "d.msg": "D",
    });
    const loose = entry("e.tif", "E");
    expect(names(await collectDroppedFiles(drop([folder, loose])))).toEqual([
      "a.pdf",
      "b.docx",
      "c.png",
      "d.msg",
      "e.tif",
    ]);
  });

  it("gives nothing for a dropped folder without documents", async () => {
    const folder = entry("Empty", { ".DS_Store": "x" });
    expect(await collectDroppedFiles(drop([folder], [new File(["x"], "Empty")]))).toEqual([]);
  });

  it("uses the plain file list without entries, or when the walk fails", async () => {
    const files = [new File(["A"], "a.pdf"), new File(["x"], "Thumbs.db")];
    expect(names(await collectDroppedFiles({ items: [], files }))).toEqual(["a.pdf"]);
    const broken = {
      isFile: true,
      isDirectory: false,
      name: "a.pdf",
      fullPath: "/a.pdf",
      file: (_ok: unknown, fail: (e: unknown) => void) => fail(new Error("gone")),
    };
    expect(names(await collectDroppedFiles(drop([broken], files)))).toEqual(["a.pdf"]);
  });
});
