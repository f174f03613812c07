const CAPITAL_SHARE = 0.7;

/** Share of capitals among the letters of `text`; 0 when it has no letters. */
function capitalShare(text: string): number {
  const letters = text.match(/\p{L}/gu);
  if (!letters) return 0;
  const capitals = letters.filter((letter) => /\p{Lu}/u.test(letter)).length;
  return capitals / letters.length;
}

/**
 * Lower-cases the text, capitalises the first letter of each word (a word starts the text or
 * follows whitespace, an opening bracket or quote, a hyphen or a slash), then restores the legal
 * abbreviations: LLC, Inc., Corp., "v. " and "vs. ".
 */
function titleCase(text: string): string {
  return text
    .toLowerCase()
    .replace(
      /(^|[\s(["“/-])(\p{L})/gu,
      (_m, lead: string, letter: string) => `${lead}${letter.toUpperCase()}`,
    )
    .replace(/(?<![\p{L}\p{N}])Llc(?![\p{L}\p{N}])/gu, "LLC")
    .replace(/(?<![\p{L}\p{N}])Inc(?![\p{L}\p{N}])\.?/gu, "Inc.")
    .replace(/(?<![\p{L}\p{N}])Corp(?![\p{L}\p{N}])\.?/gu, "Corp.")
    .replace(/(?<![\p{L}\p{N}])V\. /gu, "v. ")
    .replace(/(?<![\p{L}\p{N}])Vs\. /gu, "vs. ");
}

/**
 * The caption as every surface shows it. Captions typed mostly in capitals (more than 70 % of
 * their letters) are title-cased; when only the part before " v. " is mostly capitals, only that
 * part is. Anything else is shown as stored; an empty caption reads "Unknown".
 */
export function captionDisplay(text: string | null | undefined): string {
  if (!text) return "Unknown";
  if (capitalShare(text) > CAPITAL_SHARE) return titleCase(text);
  const versus = text.indexOf(" v. ", 1);
  if (versus >= 1) {
    const head = text.slice(0, versus);
    if (capitalShare(head) > CAPITAL_SHARE) return `${titleCase(head)}${text.slice(versus)}`;
  }
  return text;
}
