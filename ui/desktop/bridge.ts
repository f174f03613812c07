/**
 * The page bridge the desktop host installs as `window.meridDesktop` (absent in a browser).
 * Every operation may be missing in an older host, so each is optional here.
 */
export interface DesktopDirEntry {
  name: string;
  is_dir: boolean;
  is_file: boolean;
  is_symlink: boolean;
}

export interface DesktopDialogOptions {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
}

export interface MeridDesktopBridge {
  dialog?: {
    open?: (options: DesktopDialogOptions) => Promise<unknown>;
  };
  fs?: {
    read_dir?: (path: string) => Promise<DesktopDirEntry[]>;
    read_file?: (path: string) => Promise<Uint8Array<ArrayBuffer>>;
  };
  path?: {
    join?: (...parts: string[]) => Promise<string>;
  };
}

declare global {
  interface Window {
    meridDesktop?: MeridDesktopBridge;
  }
}

/** The host's bridge, or null outside the desktop app. */
export function desktopBridge(): MeridDesktopBridge | null {
  if (typeof window === "undefined") return null;
  return window.meridDesktop ?? null;
}
