import type { CaseNote } from "./caseRecord";

export const NOTE_TAGS = ["strategy", "coverage", "discovery", "settlement", "alert"] as const;
export type NoteTag = (typeof NOTE_TAGS)[number];

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

export function isUuidV4(value: unknown): boolean {
  return typeof value === "string" && UUID_V4.test(value);
}

/** A note promoted from a chat answer carries both source ids as lower-case UUID v4 texts. */
export function isPromotedNote(note: CaseNote): boolean {
  return isUuidV4(note.source_conversation_id) && isUuidV4(note.source_message_id);
}

const DISCLOSURE_LINE = "\n---\n";

/** Body and promotion disclosure: split at the last "---" line; without one it is all body. */
export function splitDisclosure(content: string): { body: string; disclosure: string | null } {
  const at = content.lastIndexOf(DISCLOSURE_LINE);
  if (at < 0) return { body: content, disclosure: null };
  return { body: content.slice(0, at), disclosure: content.slice(at + DISCLOSURE_LINE.length) };
}

/** The plain-text form of Markdown, for summary lines and section titles. */
export function markdownPlainText(markdown: string): string {
  return markdown
    .replace(/```[\s\S]*?```/g, " ")
    .replace(/`([^`]*)`/g, "$1")
    .replace(/\*\*([^*]+)\*\*/g, "$1")
    .replace(/__([^_]+)__/g, "$1")
    .replace(/\*([^*]+)\*/g, "$1")
    .replace(/[*_]{1,3}/g, "")
    .replace(/^#{1,6}[ \t]*/gm, "")
    .replace(/^\|.*$/gm, " ")
    .replace(/^[ \t]*[-*+][ \t]+/gm, "")
    .replace(/^[ \t]*\d+[.)][ \t]+/gm, "")
    .replace(/\[([^\]]*)\]\([^)]*\)/g, "$1")
    .replace(/\s+/g, " ")
    .trim();
}

/** First sentence of the plain-text body, else "Promoted analysis". */
export function promotedSummary(body: string): string {
  const plain = markdownPlainText(body);
  const m = /[.!?]\s/.exec(plain);
  const first = (m ? plain.slice(0, m.index + 1) : plain).trim();
  return first || "Promoted analysis";
}

export function capitalise(value: string): string {
  return value ? value[0].toUpperCase() + value.slice(1) : value;
}

/** "MM/DD/YYYY" of the date part of `created_at`, else "—". */
export function noteDate(createdAt: string | null | undefined): string {
  const day = typeof createdAt === "string" ? createdAt.split("T")[0] : "";
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  return m ? `${m[2]}/${m[3]}/${m[1]}` : "—";
}

export const NOTE_AUTHOR_KEY = "tarsel_note_author";

export function readNoteAuthor(): string {
  try {
    return window.localStorage.getItem(NOTE_AUTHOR_KEY) ?? "";
  } catch {
    return "";
  }
}

export function rememberNoteAuthor(name: string): void {
  try {
    window.localStorage.setItem(NOTE_AUTHOR_KEY, name);
  } catch {
    // storage may be unavailable; the name is simply not remembered
  }
}
