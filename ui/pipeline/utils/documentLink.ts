import { toPositiveId } from "@/core/cases/positiveId";

/** Types the viewer draws itself; anything else goes through its extracted text. */
export const PREVIEWABLE_TYPES: ReadonlySet<string> = new Set([
  "application/pdf",
  "image/avif",
  "image/bmp",
  "image/gif",
  "image/jpeg",
  "image/png",
  "image/webp",
]);

/** The media type without parameters, trimmed, in lower case ("" for none). */
export function normaliseContentType(value: unknown): string {
  if (typeof value !== "string") return "";
  return value.split(";")[0].trim().toLowerCase();
}

export function isPreviewableType(value: unknown): boolean {
  return PREVIEWABLE_TYPES.has(normaliseContentType(value));
}

const CONTENT_PATH = /^\/api\/pipeline\/document\/([1-9][0-9]*)\/content$/;

/**
 * The document id of a link to the service's authenticated content endpoint: resolved against
 * `origin`, no query and no fragment, path exactly `/api/pipeline/document/<id>/content`.
 * Any other link gives null.
 */
export function contentUrlDocumentId(link: string, origin: string): number | null {
  if (link.includes("?") || link.includes("#")) return null;
  let url: URL;
  try {
    url = new URL(link, origin);
  } catch {
    return null;
  }
  const match = CONTENT_PATH.exec(url.pathname);
  return match ? toPositiveId(match[1]) : null;
}

/** The content endpoint of a document under the API base URL. */
export function contentUrlFor(apiBase: string, documentId: number): string {
  return `${apiBase.replace(/\/+$/, "")}/api/pipeline/document/${documentId}/content`;
}

/**
 * Whether a link that is not the content endpoint may be handed to the page as it is: only
 * absolute http(s) addresses (pre-signed storage links); script or data addresses never.
 */
export function isOpenableExternalLink(link: string): boolean {
  try {
    const url = new URL(link);
    return url.protocol === "https:" || url.protocol === "http:";
  } catch {
    return false;
  }
}

const PDF_SIGNATURE = [0x25, 0x50, 0x44, 0x46, 0x2d];

/** Whether bytes begin with "%PDF-". */
export function hasPdfSignature(bytes: Uint8Array): boolean {
  return PDF_SIGNATURE.every((byte, i) => bytes[i] === byte);
}

/** The viewer's document id: a positive integer or its canonical decimal text, else null. */
export const viewerDocumentId = toPositiveId;
