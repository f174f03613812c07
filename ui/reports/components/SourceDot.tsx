import { SOURCE_KINDS } from "../utils/reportTable";

const KNOWN: readonly string[] = SOURCE_KINDS.map((k) => k.kind);

/** The dot of a source kind, coloured per kind (grey for an unlisted one). */
export function SourceDot({ kind, title }: { kind: string; title?: string }) {
  const tone = KNOWN.includes(kind) ? kind : "other";
  return (
    <span
      className={`report-dot report-dot-${tone} inline-block h-2 w-2 shrink-0 rounded-full`}
      title={title}
      aria-label={title}
      role={title ? "img" : undefined}
    />
  );
}
