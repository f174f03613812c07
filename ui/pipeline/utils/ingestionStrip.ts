import type {
  CaseIntegrity,
  FailureEntry,
  IntegrityBreakdown,
  RecoveryPreview,
} from "../api/recovery";

const n = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? v : 0);

export interface StripValues {
  received: number;
  failures: number;
  processing: number;
  unaccounted: number;
  extracted: number;
  /** True when the extracted count comes from the breakdown ("text extracted"). */
  fromBreakdown: boolean;
  junk: number;
  dismissed: number;
  skipped: number;
  nonText: number | null;
  photographs: number;
  media: number;
  noTextFound: number;
  intelligenceFailures: number;
  lastActivity: string | null;
}

export function stripValues(
  integrity: CaseIntegrity,
  breakdown: IntegrityBreakdown | null,
  dismissedLoaded: number | null,
): StripValues {
  const fi = breakdown?.file_ingestion;
  return {
    received: n(integrity.received),
    failures: fi ? n(fi.failed) : n(integrity.failed),
    processing: fi ? n(fi.processing) : n(integrity.processing),
    unaccounted: fi ? n(fi.unaccounted) : n(integrity.unaccounted),
    extracted: fi ? n(fi.text_extracted) : n(integrity.processed),
    fromBreakdown: Boolean(fi),
    junk: n(integrity.junk),
    dismissed:
      typeof integrity.dismissed === "number" ? integrity.dismissed : (dismissedLoaded ?? 0),
    skipped: n(integrity.skipped),
    nonText: breakdown?.non_text ? n(breakdown.non_text.total) : null,
    photographs: n(breakdown?.non_text?.photographs),
    media: n(breakdown?.non_text?.media),
    noTextFound:
      n(breakdown?.no_text_found) + n(breakdown?.blank) + n(breakdown?.no_text_recoverable),
    intelligenceFailures: n(breakdown?.intelligence?.failed),
    lastActivity: integrity.last_activity ?? null,
  };
}

export function stripExpandable(v: StripValues): boolean {
  return v.failures > 0 || v.intelligenceFailures > 0 || v.junk > 0 || v.dismissed > 0;
}

const plural = (count: number, one: string, many: string) => (count === 1 ? one : many);

/** The strip's text parts, in order (the expand hint and the last activity are added by the view). */
export function stripParts(v: StripValues): { text: string; title?: string }[] {
  const parts: { text: string; title?: string }[] = [
    { text: "File ingestion" },
    { text: `${v.received} received` },
  ];
  if (v.extracted > 0) {
    parts.push({
      text: `· ${v.extracted} ${v.fromBreakdown ? "text extracted" : "ingestion complete"}`,
    });
  }
  if (v.processing > 0) parts.push({ text: `· ${v.processing} processing` });
  if (v.unaccounted > 0) parts.push({ text: `· ${v.unaccounted} unaccounted` });
  if (v.failures > 0) {
    parts.push({
      text: `· ${v.failures} ${plural(v.failures, "file failure", "file failures")}`,
    });
  }
  if (v.junk > 0) parts.push({ text: `· ${v.junk} junk — decide` });
  if (v.nonText !== null) {
    if (v.nonText > 0) {
      parts.push({
        text: `· ${v.nonText} non-text photographs & media`,
        title: `${v.photographs} photographs · ${v.media} media (video/audio) — classified as non-text material, filed under Media & Exhibits`,
      });
    }
    if (v.noTextFound > 0) parts.push({ text: `· ${v.noTextFound} no text found` });
  } else if (v.skipped > 0) {
    parts.push({ text: `· ${v.skipped} skipped` });
  }
  if (v.dismissed > 0) {
    parts.push({
      text: `· ${v.dismissed} ${plural(v.dismissed, "dismissed record", "dismissed records")} (history)`,
    });
  }
  return parts;
}

export function isRetryable(entry: FailureEntry): boolean {
  return entry.retryable !== false && n(entry.retry_count) < (entry.retry_limit ?? 5);
}

/** The header line of the failures list. */
export function failuresHeader(failures: readonly FailureEntry[]): string {
  const eligible = failures.filter(isRetryable).length;
  const limited = failures.length - eligible;
  const head =
    eligible > 0
      ? `${eligible} eligible for retry through the durable pipeline`
      : "No failures remain eligible for another retry";
  return limited > 0 ? `${head} · ${limited} reached the retry limit and need a decision` : head;
}

/** "File recovery: <reason> · 2 prior retries". */
export function failureReason(entry: FailureEntry): string {
  const prefix = entry.kind === "intelligence" ? "Intelligence extraction: " : "File recovery: ";
  const retries = n(entry.retry_count);
  const suffix =
    retries > 0 ? ` · ${retries} ${plural(retries, "prior retry", "prior retries")}` : "";
  return `${prefix}${entry.reason ?? ""}${suffix}`;
}

/** The retry-tracking flag ends when nothing is left to retry. */
export function retryTrackingDone(
  integrity: CaseIntegrity | null,
  breakdown: IntegrityBreakdown | null,
): boolean {
  if (breakdown?.recovery) return n(breakdown.recovery.retryable) === 0;
  return integrity !== null && n(integrity.failed) === 0;
}

/** Case intelligence strip: hidden (null) unless the case has documents counted by state. */
export function intelligenceStripParts(
  truth: { received_total?: unknown; operational_buckets?: Record<string, unknown> | null } | null,
): { parts: { text: string; emphasis?: boolean }[]; failure: boolean } | null {
  const buckets = truth?.operational_buckets;
  const total = n(truth?.received_total);
  if (!buckets || total <= 0) return null;
  const parts: { text: string; emphasis?: boolean }[] = [
    { text: "Case intelligence" },
    { text: `${total} documents` },
    { text: `· ${n(buckets.complete)} current` },
  ];
  const optional: [string, string, boolean][] = [
    ["active", "processing", false],
    ["pending_runnable", "ready to process", false],
    ["attention_required", "need attention", true],
    ["accepted_terminal", "need no intelligence", false],
  ];
  for (const [key, text, emphasis] of optional) {
    const count = n(buckets[key]);
    if (count > 0) parts.push({ text: `· ${count} ${text}`, emphasis });
  }
  return { parts, failure: n(buckets.attention_required) > 0 };
}

const fmt = (v: number) => v.toLocaleString();
const docs = (count: number) => `${fmt(count)} document${count === 1 ? "" : "s"}`;

/** The recovery panel's sentences for a preview. */
export function recoveryTexts(preview: RecoveryPreview): {
  recoverable: number;
  nothing: boolean;
  recoverableLine: string | null;
  decisionsLine: string | null;
} {
  const empty = n(preview.totals?.empty_ocr_candidates);
  const failed = n(preview.totals?.failures);
  const decisions = n(preview.totals?.needs_decision);
  const cases = n(preview.totals?.cases);
  const recoverable = empty + failed;
  let recoverableLine: string | null = null;
  if (recoverable > 0) {
    recoverableLine = `${docs(recoverable)} across ${cases} case${cases === 1 ? "" : "s"} can still be recovered`;
    if (empty > 0) recoverableLine += ` — ${fmt(empty)} produced no readable text`;
    if (empty > 0 && failed > 0) recoverableLine += ", and ";
    if (failed > 0) recoverableLine += `${empty > 0 ? "" : " — "}${fmt(failed)} failed outright`;
    recoverableLine += ".";
  }
  const decisionsLine =
    decisions > 0
      ? `${docs(decisions)} reached the five-attempt limit and now ${decisions === 1 ? "needs" : "need"} an operator decision. They will not be retried again automatically.`
      : null;
  return {
    recoverable,
    nothing: recoverable === 0 && decisions === 0,
    recoverableLine,
    decisionsLine,
  };
}
