import { collapseWhitespace } from "./evidenceTrace";

export type PassageVerdict = "" | "too short" | "noisy OCR" | "email header/routing text";

const NOISE = /\(cid:\d+\)|\\[a-z]\d|~~|\uFFFD/;
const EMAIL = /[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}/g;
const HEADER_WORD = /\b(?:from|sent|to|cc|bcc|subject):/gi;
const SHORT_TOKEN = /^[\p{L}\p{N}'";:.,/-]{1,2}$/u;
const OTHER_CHAR = /[^\p{L}\p{N}\s.,;:'"()/#&%$-]/gu;

const count = (text: string, pattern: RegExp) => text.match(pattern)?.length ?? 0;

/**
 * Whether a passage is fit to preview: the empty text when clean, else why not. Measures the
 * share of letters and digits, of one- or two-character tokens, of shouting capitals and of
 * stray symbols, which separate prose from OCR debris and e-mail routing blocks.
 */
export function passageQuality(value: unknown): PassageVerdict {
  const text = collapseWhitespace(value);
  const length = text.length;
  if (length < 24) return "too short";
  if (NOISE.test(text)) return "noisy OCR";
  const addresses = count(text, EMAIL);
  const mailto = count(text, /mailto:/gi);
  const headers = count(text, HEADER_WORD);
  if (addresses >= 2 || mailto >= 1 || headers >= 2) return "email header/routing text";

  const alnum = count(text, /[\p{L}\p{N}]/gu);
  const words = count(text, /\p{L}{3,}/gu);
  const tokens = text.split(" ").filter((t) => t !== "");
  const shortTokens = tokens.filter((t) => SHORT_TOKEN.test(t)).length;
  const capitals = count(text, /\b[A-Z]{4,}\b/g);
  const other = count(text, OTHER_CHAR);

  if (tokens.length >= 20 && shortTokens / tokens.length > 0.42) return "noisy OCR";
  if (words >= 16 && capitals / words > 0.55 && other / length > 0.06) return "noisy OCR";
  if (words >= 4 && alnum / length >= 0.52 && other / length <= 0.16) return "";
  return "noisy OCR";
}

export const isCleanPassage = (text: unknown) => passageQuality(text) === "";
