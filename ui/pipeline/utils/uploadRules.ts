import { UPLOAD_TYPES_BY_EXTENSION } from "@/core/uploadTypes";

export const UPLOAD_ACCEPTED_MIME_TYPES: readonly string[] = [
  "application/pdf",
  "image/png",
  "image/jpeg",
  "image/tiff",
  "application/msword",
  "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  "application/vnd.ms-outlook",
];
/** Lower case, with the dot. */
export const UPLOAD_ACCEPTED_EXTENSIONS: readonly string[] = Object.keys(
  UPLOAD_TYPES_BY_EXTENSION,
).map((ext) => `.${ext}`);
/** 100 MiB, shown to people as "100 MB". */
export const UPLOAD_SIZE_LIMIT_BYTES = 104_857_600;
/** The file picker's accept list. */
export const UPLOAD_PICKER_ACCEPT = UPLOAD_ACCEPTED_EXTENSIONS.join(",");

/** The name's extension from the last "." on, lower-cased; empty without a dot. */
export function uploadExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot).toLowerCase();
}

/** Size in MiB rounded to two decimals (0 for an empty file). */
export function sizeInMb(bytes: number): number {
  return Math.round((bytes / 1_048_576) * 100) / 100;
}

/** Why a file cannot be uploaded, or null when it can. First rule that fails wins. */
export function validateUploadFile(file: File | null | undefined): string | null {
  if (!file) return "No file selected";
  if (file.size === 0) {
    return "File is empty (0 bytes). Please try again or use the file picker instead of drag-and-drop.";
  }
  const typeOk = file.type === "" || UPLOAD_ACCEPTED_MIME_TYPES.includes(file.type);
  const extOk = UPLOAD_ACCEPTED_EXTENSIONS.includes(uploadExtension(file.name));
  if (!typeOk && !extOk) {
    return `File type "${file.type}" is not allowed. Accepted: PDF, PNG, JPEG, TIFF, DOC, DOCX, MSG.`;
  }
  if (file.size > UPLOAD_SIZE_LIMIT_BYTES) {
    return `File is too large (${(file.size / 1_048_576).toFixed(1)} MB). Maximum size is 100 MB.`;
  }
  return null;
}

/** The path a dropped file had under its folder, else its name. */
function relativePathOf(file: File): string {
  const relative = (file as File & { webkitRelativePath?: string }).webkitRelativePath;
  return relative && relative !== "" ? relative : file.name;
}

/** Operating-system clutter, told by a path relative to the dropped folder (or a bare name). */
export function isJunkPath(path: string): boolean {
  const normalised = path.replace(/\\/g, "/");
  const base = normalised.slice(normalised.lastIndexOf("/") + 1);
  return (
    base === "" ||
    base === ".DS_Store" ||
    base === "Thumbs.db" ||
    base.startsWith("._") ||
    `/${normalised}`.includes("/__MACOSX/")
  );
}

/** Operating-system clutter that a dropped folder carries along. */
export function isJunkFile(file: File): boolean {
  return isJunkPath(relativePathOf(file));
}
