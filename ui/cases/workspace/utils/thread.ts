/** Rules of the case activity thread: references, client keys, labels and times. */

export const MAX_REFERENCES = 20;
export const MAX_REFERENCE_ID = 2147483647;

export type ReferenceCheck = { ok: true; refs: number[] } | { ok: false; error: string };

export const REFERENCE_ERRORS = {
  unreadable: "The pinned documents could not be read. Unpin them and try again.",
  tooMany: "A message can cite at most 20 documents. Unpin some and try again.",
  invalid:
    "A pinned document is not a valid document, so nothing was sent. Unpin it and try again.",
} as const;

/**
 * The document references of a message: at most 20 pinned entries (counted before duplicates
 * go), each a positive safe integer not above 2147483647, without duplicates in pinned order.
 */
export function checkReferences(pinned: unknown): ReferenceCheck {
  if (!Array.isArray(pinned)) return { ok: false, error: REFERENCE_ERRORS.unreadable };
  if (pinned.length > MAX_REFERENCES) return { ok: false, error: REFERENCE_ERRORS.tooMany };
  const refs: number[] = [];
  for (const id of pinned) {
    if (typeof id !== "number" || !Number.isSafeInteger(id) || id <= 0 || id > MAX_REFERENCE_ID) {
      return { ok: false, error: REFERENCE_ERRORS.invalid };
    }
    if (!refs.includes(id)) refs.push(id);
  }
  return { ok: true, refs };
}

export function sameRefs(a: readonly number[], b: readonly number[]): boolean {
  return a.length === b.length && a.every((id, i) => id === b[i]);
}

interface CryptoLike {
  randomUUID?: () => unknown;
  getRandomValues?: (array: Uint8Array) => Uint8Array;
}

/**
 * A send's idempotency key: the platform's random UUID when it gives a usable one, else 16
 * random bytes as 32 lower-case hex digits (cryptographic when the platform has a source).
 */
export function makeClientKey(
  source: CryptoLike | undefined = globalThis.crypto as CryptoLike | undefined,
): string {
  try {
    const uuid = source?.randomUUID?.();
    if (typeof uuid === "string" && uuid !== "" && uuid.length <= 128 && uuid.trim() === uuid) {
      return uuid;
    }
  } catch {
    // fall through to random bytes
  }
  const bytes = new Uint8Array(16);
  if (typeof source?.getRandomValues === "function") source.getRandomValues(bytes);
  else for (let i = 0; i < bytes.length; i++) bytes[i] = Math.floor(Math.random() * 256);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

/** The label of an attachment status; unknown statuses read as failed. */
export function attachmentLabel(status: unknown, error: unknown): string {
  const err = typeof error === "string" && error.trim() !== "" ? error : null;
  switch (status) {
    case "processed":
      return "filed";
    case "duplicate":
      return "already on file";
    case "rejected":
      return err ? `rejected — ${err}` : "not accepted";
    case "referenced":
      return "cited";
    case "superseded":
      return "superseded — a newer version is operative";
    case "removed":
      return "no longer on this case";
    case "unverified":
      return "standing could not be checked";
    default:
      return err ? `processing failed — ${err}` : "processing failed";
  }
}

/** "Mar 4, 3:07 PM", with the year only when it is not the current year; "" when unparsable. */
export function threadTime(value: unknown, now: Date = new Date()): string {
  if (typeof value !== "string") return "";
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return "";
  return date.toLocaleString(undefined, {
    month: "short",
    day: "numeric",
    ...(date.getFullYear() === now.getFullYear() ? {} : { year: "numeric" }),
    hour: "numeric",
    minute: "2-digit",
  });
}
