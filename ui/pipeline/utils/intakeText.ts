const FOLDER_PATH = /\/folders\/([A-Za-z0-9_-]+)/;
const ID_PARAM = /[?&]id=([A-Za-z0-9_-]+)/;

/**
 * The Drive folder ID in a pasted folder link or bare ID: the run after "/folders/", else the
 * value of an `id=` query parameter, else the trimmed text as typed.
 */
export function parseDriveFolderRef(text: string | null | undefined): string {
  const trimmed = (text ?? "").trim();
  const match = FOLDER_PATH.exec(trimmed) ?? ID_PARAM.exec(trimmed);
  return match?.[1] ?? trimmed;
}

const UNITS = ["B", "KB", "MB", "GB", "TB"] as const;

/** A byte count in binary units: "0 B", "512 B", "1.5 KB", "10 MB". */
export function formatByteSize(bytes: number | null | undefined): string {
  if (typeof bytes !== "number" || !Number.isFinite(bytes) || bytes <= 0) return "0 B";
  let value = bytes;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = unit > 0 && value < 10 ? 1 : 0;
  return `${value.toFixed(digits)} ${UNITS[unit]}`;
}
