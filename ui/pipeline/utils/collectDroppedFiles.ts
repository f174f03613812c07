import { isJunkFile, isJunkPath } from "./uploadRules";

/** The parts of the browser's file-system entry API that a drop walk uses. */
interface DropEntry {
  isFile: boolean;
  isDirectory: boolean;
  name: string;
  fullPath: string;
}
interface DropFileEntry extends DropEntry {
  file(success: (file: File) => void, failure?: (error: unknown) => void): void;
}
interface DropDirectoryEntry extends DropEntry {
  createReader(): {
    readEntries(success: (entries: DropEntry[]) => void, failure?: (error: unknown) => void): void;
  };
}

/** What a drop event hands over: its items (which may open as entries) and its plain files. */
export interface DropData {
  items?: ArrayLike<{ webkitGetAsEntry?: () => unknown }> | null;
  files?: ArrayLike<File> | null;
}

function fileOf(entry: DropFileEntry): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

function batchOf(reader: ReturnType<DropDirectoryEntry["createReader"]>): Promise<DropEntry[]> {
  return new Promise((resolve, reject) => reader.readEntries(resolve, reject));
}

async function walk(entry: DropEntry): Promise<File[]> {
  if (entry.isFile) {
    const path = entry.fullPath.replace(/^\//, "") || entry.name;
    if (isJunkPath(path)) return [];
    return [await fileOf(entry as DropFileEntry)];
  }
  if (!entry.isDirectory) return [];
  const reader = (entry as DropDirectoryEntry).createReader();
  const found: File[] = [];
  // A directory reader hands its children over in batches until one comes back empty.
  for (let batch = await batchOf(reader); batch.length > 0; batch = await batchOf(reader)) {
    for (const child of batch) found.push(...(await walk(child)));
  }
  return found;
}

/**
 * The documents of a drop: dropped folders are walked (clutter left out); without entries, or
 * when the walk fails, the drop's plain file list. Types are not checked here.
 */
export async function collectDroppedFiles(data: DropData): Promise<File[]> {
  // A drop's lists are readable only while its event runs: take both before the first wait.
  const plain = Array.from(data.files ?? []).filter((file) => !isJunkFile(file));
  const entries: DropEntry[] = [];
  for (const item of Array.from(data.items ?? [])) {
    const entry = typeof item.webkitGetAsEntry === "function" ? item.webkitGetAsEntry() : null;
    if (entry && typeof entry === "object") entries.push(entry as DropEntry);
  }
  if (entries.length === 0) return plain;
  try {
    const found: File[] = [];
    for (const entry of entries) found.push(...(await walk(entry)));
    if (found.length > 0 || entries.some((entry) => entry.isDirectory)) return found;
  } catch {
    // fall back to the plain list below
  }
  return plain;
}
