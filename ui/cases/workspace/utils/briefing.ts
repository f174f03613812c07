import { splitMentions, type CitationRecord } from "@/chat";

export interface BriefingSection {
  title: string;
  lines: string[];
}

const HEADER = /^={2,}\s*(?:SECTION\s*\d+\s*:\s*)?(.*?)\s*={2,}\s*$/;

/**
 * The briefing split at its "== SECTION n: Title ==" lines; what precedes the first header is
 * the "Summary". Sections with nothing but blank lines are left out.
 */
export function briefingSections(text: string): BriefingSection[] {
  const sections: BriefingSection[] = [];
  let current: BriefingSection = { title: "Summary", lines: [] };
  for (const line of text.split(/\r?\n/)) {
    const header = HEADER.exec(line);
    if (header && header[1].trim() !== "") {
      sections.push(current);
      current = { title: header[1].trim(), lines: [] };
    } else {
      current.lines.push(line);
    }
  }
  sections.push(current);
  return sections.filter((s) => s.lines.some((l) => l.trim() !== ""));
}

const RULE = /^[\s:|-]*$/;

const pipes = (line: string) => line.match(/\|/g)?.length ?? 0;
const isTableRow = (line: string | undefined) =>
  line !== undefined && line.trimStart().startsWith("|") && pipes(line) >= 3;

/**
 * A section's lines made fit for Markdown: pipe lines too short to be table rows, rules and
 * stray delimiter rows are dropped (a rule under a line would turn it into a heading); the
 * delimiter row right under a table's header row stays, since without it the table would be
 * run together as one paragraph. An unpaired "**" would embolden the rest of the section, so a
 * line with an odd number of them loses them all.
 */
export function cleanSectionLines(lines: string[]): string {
  const kept: string[] = [];
  for (const line of lines) {
    if (line.trimStart().startsWith("|") && pipes(line) < 3) continue;
    if (RULE.test(line) && line.includes("--")) {
      const previous = kept[kept.length - 1];
      const headerAbove = isTableRow(previous) && !RULE.test(previous);
      const startsTable = headerAbove && (kept.length < 2 || !isTableRow(kept[kept.length - 2]));
      if (!startsTable) continue;
    }
    const bold = line.split("**").length - 1;
    kept.push(bold % 2 === 1 ? line.split("**").join("") : line);
  }
  return kept.join("\n");
}

const QUOTED = /[“"]([^”"]{12,})[”"]/g;

const sameMention = (
  c: CitationRecord,
  m: { document_id: number | string; chunk_index?: number | null; page?: number | null },
) =>
  String(c.document_id) === String(m.document_id) &&
  (c.chunk_index ?? null) === (m.chunk_index ?? null) &&
  (c.page ?? null) === (m.page ?? null);

/** The sentence a stored citation supports, as the service's evidence trace records it. */
const assertionOf = (c: CitationRecord): unknown =>
  (c as { evidence_trace?: { assertion_text?: unknown } }).evidence_trace?.assertion_text;

/**
 * Citations for the briefing's "[Doc #…]" mentions. The service stores the record of each fact
 * it cited (its quote and source locator), and a mention takes the one whose sentence it ends,
 * else one of the same document, chunk and page. Without a stored record the mention carries the
 * quoted passage written before it on the same line, so that the viewer can still look for it.
 */
export function briefingCitations(text: string, stored: unknown = []): CitationRecord[] {
  const records = (Array.isArray(stored) ? (stored as unknown[]) : []).filter(
    (c): c is CitationRecord =>
      typeof c === "object" && c !== null && "document_id" in c && c.document_id != null,
  );
  const citations: CitationRecord[] = [];
  for (const line of text.split(/\r?\n/)) {
    let before = "";
    for (const piece of splitMentions(line)) {
      if (piece.kind === "text") {
        before += piece.text;
        continue;
      }
      const sentence = before.trim();
      const quotes = [...before.matchAll(QUOTED)];
      const quote = quotes.length > 0 ? quotes[quotes.length - 1][1].trim() : null;
      for (const m of piece.mentions) {
        const candidates = records.filter((c) => sameMention(c, m));
        const own = candidates.find((c) => assertionOf(c) === sentence) ?? candidates[0];
        citations.push(
          own ?? {
            document_id: m.document_id,
            chunk_index: m.chunk_index,
            page: m.page,
            quote,
          },
        );
      }
      before = "";
    }
  }
  return citations;
}
