import { acceptedUploadType } from "@/core/uploadTypes";
import { desktopBridge, type DesktopDirEntry, type MeridDesktopBridge } from "./bridge";

export const NOT_DESKTOP = "Not running inside the Merid desktop app";
export const DIALOG_UNAVAILABLE = "Desktop dialog plugin unavailable";
export const FS_UNAVAILABLE = "Desktop fs plugin unavailable";
export const FOLDER_DIALOG_TITLE = "Choose a folder to ingest";
export const SCAN_FILE_LIMIT = 300;

/**
 * An accepted file found by a scan. Its bytes are read only when `read` is called, just before
 * the file is uploaded, so a scan never holds a whole folder in memory; a file that is gone or
 * unreadable by then fails that read alone.
 */
export interface ScannedFile {
  name: string;
  path: string;
  type: string;
  read: () => Promise<File>;
}

export interface ScanResult {
  files: ScannedFile[];
  truncated: boolean;
  limit: number;
}

export function isDesktop(): boolean {
  return desktopBridge() !== null;
}

/** Asks for one folder; null when the user cancels or the dialog answers anything but one path. */
export async function pickFolder(): Promise<string | null> {
  const bridge = desktopBridge();
  if (!bridge) throw new Error(NOT_DESKTOP);
  const open = bridge.dialog?.open;
  if (typeof open !== "function") throw new Error(DIALOG_UNAVAILABLE);
  const chosen = await open({ title: FOLDER_DIALOG_TITLE, directory: true, multiple: false });
  return typeof chosen === "string" && chosen !== "" ? chosen : null;
}

type Fs = Required<NonNullable<MeridDesktopBridge["fs"]>>;

function joiner(bridge: MeridDesktopBridge): (dir: string, name: string) => Promise<string> {
  const join = bridge.path?.join;
  if (typeof join === "function") return (dir, name) => join(dir, name);
  return async (dir, name) => `${dir}/${name}`;
}

/**
 * Walks `root` depth-first in the host's listing order and keeps accepted files up to the limit.
 * Hidden entries (a leading ".") are skipped with everything below them, and linked folders are
 * not followed, so a link back up the tree cannot make the walk endless. A listing the host
 * refuses fails the whole scan with the host's message.
 */
export async function scanFolder(
  root: string,
  onProgress?: (found: number, truncated: boolean) => void,
): Promise<ScanResult> {
  const bridge = desktopBridge();
  if (!bridge) throw new Error(NOT_DESKTOP);
  const readDir = bridge.fs?.read_dir;
  const readFile = bridge.fs?.read_file;
  if (typeof readDir !== "function" || typeof readFile !== "function") {
    throw new Error(FS_UNAVAILABLE);
  }
  const fs: Fs = { read_dir: readDir, read_file: readFile };
  const join = joiner(bridge);
  const files: ScannedFile[] = [];
  let truncated = false;

  const walk = async (dir: string): Promise<void> => {
    const entries: DesktopDirEntry[] = await fs.read_dir(dir);
    for (const entry of entries) {
      if (files.length >= SCAN_FILE_LIMIT) {
        truncated = true;
        return;
      }
      if (entry.name.startsWith(".")) continue;
      if (entry.is_dir) {
        if (entry.is_symlink) continue;
        await walk(await join(dir, entry.name));
        if (truncated) return;
        continue;
      }
      const type = acceptedUploadType(entry.name);
      if (!entry.is_file || type === null) continue;
      const path = await join(dir, entry.name);
      const name = entry.name;
      files.push({
        name,
        path,
        type,
        read: async () => new File([await fs.read_file(path)], name, { type }),
      });
    }
  };

  await walk(root);
  onProgress?.(files.length, truncated);
  return { files, truncated, limit: SCAN_FILE_LIMIT };
}
