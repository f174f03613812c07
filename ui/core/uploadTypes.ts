/**
 * The document types the service accepts, by lower-case extension without the dot: one table for
 * the upload rules, the file picker and the desktop folder scan.
 */
export const UPLOAD_TYPES_BY_EXTENSION: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  tif: "image/tiff",
  tiff: "image/tiff",
  doc: "application/msword",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  msg: "application/vnd.ms-outlook",
};

/** The text after the last dot of the lower-cased name, or null when there is no dot. */
export function lowerExtension(name: string): string | null {
  const lower = name.toLowerCase();
  const dot = lower.lastIndexOf(".");
  return dot < 0 ? null : lower.slice(dot + 1);
}

/** The MIME type of an accepted file name, else null. */
export function acceptedUploadType(name: string): string | null {
  const ext = lowerExtension(name);
  return ext !== null && Object.hasOwn(UPLOAD_TYPES_BY_EXTENSION, ext)
    ? UPLOAD_TYPES_BY_EXTENSION[ext]
    : null;
}
