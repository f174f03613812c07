import { afterEach, describe, expect, it, vi } from "vitest";
import type { DesktopDirEntry, MeridDesktopBridge } from "./bridge";
import {
  DIALOG_UNAVAILABLE,
  FS_UNAVAILABLE,
  FOLDER_DIALOG_TITLE,
  NOT_DESKTOP,
  isDesktop,
  pickFolder,
  scanFolder,
} from "./folderBridge";

/** A folder tree: a string is a file's content, an object a folder, `{ link }` a linked folder. */
type Tree = { [name: string]: string | Tree | { link: string } };

function isLink(node: unknown): node is { link: string } {
  return typeof node === "object" && node !== null && "link" in node;
}

/** A bridge over an in-memory tree rooted at "/root", recording every listing and read. */
function fakeBridge(tree: Tree, refuse: (path: string) => boolean = () => false) {
  const listed: string[] = [];
  const reads: string[] = [];
  const nodeAt = (path: string): string | Tree | undefined => {
    let node: string | Tree | { link: string } = { root: tree };
    for (const part of path.split("/").filter(Boolean)) {
      if (isLink(node)) node = nodeAt(node.link) ?? {};
      if (typeof node === "string") return undefined;
      node = (node as Tree)[part];
      if (node === undefined) return undefined;
    }
    return isLink(node) ? nodeAt(node.link) : node;
  };
  const bridge: MeridDesktopBridge = {
    dialog: { open: vi.fn(async () => "/root") },
    fs: {
      read_dir: async (path) => {
        listed.push(path);
        if (refuse(path)) throw new Error(`Access to ${path} is outside the allowed folders`);
        const node = nodeAt(path);
        if (typeof node !== "object") throw new Error(`Cannot list the folder ${path}`);
        return Object.entries(node as Tree).map(([name, child]): DesktopDirEntry => {
          const link = isLink(child);
          const target = link ? nodeAt(child.link) : child;
          return {
            name,
            is_dir: typeof target === "object",
            is_file: typeof target === "string",
            is_symlink: link,
          };
        });
      },
      read_file: async (path) => {
        reads.push(path);
        const node = nodeAt(path);
        if (typeof node !== "string") throw new Error(`Cannot read the file ${path}`);
        return new TextEncoder().encode(node);
      },
    },
  };
  return { bridge, listed, reads };
}

function install(bridge: MeridDesktopBridge | undefined) {
  window.meridDesktop = bridge;
}

afterEach(() => install(undefined));

function files(count: number, ext = "pdf"): Tree {
  return Object.fromEntries(Array.from({ length: count }, (_, i) => [`f${i}.${ext}`, `file ${i}`]));
}

describe("outside the desktop app", () => {
  it("is not the desktop and refuses to pick or scan", async () => {
    expect(isDesktop()).toBe(false);
    await expect(pickFolder()).rejects.toThrow(NOT_DESKTOP);
    await expect(scanFolder("/root")).rejects.toThrow(NOT_DESKTOP);
  });

  it("names the missing plug-in of an older host", async () => {
    install({});
    expect(isDesktop()).toBe(true);
    await expect(pickFolder()).rejects.toThrow(DIALOG_UNAVAILABLE);
    install({ fs: { read_dir: async () => [] } });
    await expect(scanFolder("/root")).rejects.toThrow(FS_UNAVAILABLE);
  });
});

describe("pickFolder", () => {
  it.each<[string, unknown, string | null]>([
    ["one folder", "/cases/smith", "/cases/smith"],
    ["a cancelled dialog", null, null],
    ["several paths", ["/a", "/b"], null],
    ["an empty answer", "", null],
  ])("%s", async (_what, answer, expected) => {
    const open = vi.fn(async () => answer);
    install({ dialog: { open } });
    expect(await pickFolder()).toBe(expected);
    expect(open).toHaveBeenCalledWith({
      title: FOLDER_DIALOG_TITLE,
      directory: true,
      multiple: false,
    });
  });
});

describe("scanFolder", () => {
  it.each<[string, Tree, number, boolean]>([
    ["301 accepted files", files(301), 300, true],
    ["exactly 300 and nothing else", files(300), 300, false],
    ["300 then only a skipped file", { ...files(300), "z.txt": "x" }, 300, true],
  ])("stops at the limit: %s", async (_what, tree, count, truncated) => {
    install(fakeBridge(tree).bridge);
    const onProgress = vi.fn();
    const result = await scanFolder("/root", onProgress);
    expect(result.files).toHaveLength(count);
    expect(result.truncated).toBe(truncated);
    expect(result.limit).toBe(300);
    expect(onProgress).toHaveBeenCalledOnce();
    expect(onProgress).toHaveBeenCalledWith(count, truncated);
  });

  it("walks depth-first, skips hidden entries and other types, and never follows a linked folder", async () => {
    const tree: Tree = {
      "a.PDF": "A",
      ".hidden": { "secret.pdf": "S" },
      ".dot.pdf": "D",
      medical: { "b.png": "B", deeper: { "c.docx": "C" }, "notes.txt": "N" },
      "d.msg": "M",
      loop: { link: "/root" },
      elsewhere: { link: "/root/medical" },
    };
    const { bridge, listed } = fakeBridge(tree);
    install(bridge);
    const result = await scanFolder("/root");
    expect(result.files.map((f) => [f.path, f.type])).toEqual([
      ["/root/a.PDF", "application/pdf"],
      ["/root/medical/b.png", "image/png"],
      [
        "/root/medical/deeper/c.docx",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      ],
      ["/root/d.msg", "application/vnd.ms-outlook"],
    ]);
    expect(listed).toEqual(["/root", "/root/medical", "/root/medical/deeper"]);
    expect(result.truncated).toBe(false);
  });

  it("reads no bytes while scanning; each file is read when asked, and a file gone by then fails alone", async () => {
    const tree: Tree = { "a.pdf": "%PDF-a", "b.pdf": "%PDF-b" };
    const { bridge, reads } = fakeBridge(tree);
    install(bridge);
    const { files: found } = await scanFolder("/root");
    expect(reads).toEqual([]);
    delete tree["a.pdf"];
    await expect(found[0].read()).rejects.toThrow("Cannot read the file /root/a.pdf");
    const b = await found[1].read();
    expect(b.name).toBe("b.pdf");
    expect(b.type).toBe("application/pdf");
    expect(b.size).toBe(6);
    expect(reads).toEqual(["/root/a.pdf", "/root/b.pdf"]);
  });

  it("fails the whole scan at the first listing the host refuses", async () => {
    const tree: Tree = { "a.pdf": "A", external: { "b.pdf": "B" }, "c.pdf": "C" };
    install(fakeBridge(tree, (path) => path === "/root/external").bridge);
    await expect(scanFolder("/root")).rejects.toThrow(
      "Access to /root/external is outside the allowed folders",
    );
  });

  it("joins with the host's path join when it has one", async () => {
    const { bridge } = fakeBridge({ sub: { "x.pdf": "X" } });
    const join = vi.fn(async (...parts: string[]) => parts.join("/"));
    install({ ...bridge, path: { join } });
    const result = await scanFolder("/root");
    expect(result.files.map((f) => f.path)).toEqual(["/root/sub/x.pdf"]);
    expect(join).toHaveBeenCalledWith("/root", "sub");
  });
});
