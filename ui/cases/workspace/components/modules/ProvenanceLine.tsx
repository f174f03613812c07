import type { ProvenanceLine as Line } from "@/cases/workspace/utils/modules";

/** How fresh the deposition projection behind the Discovery module is. */
export function ProvenanceLine({ line }: { line: Line }) {
  const stale = line.state === "Stale";
  return (
    <p className="mb-3 flex flex-wrap items-center gap-x-2 gap-y-1 text-[11px] text-ink-600">
      <span className="font-medium text-ink-800">Deposition projection</span>
      <span
        className={`rounded px-1.5 py-0.5 font-semibold ${stale ? "bg-partial/10 text-partial" : "bg-granted/10 text-granted"}`}
      >
        {line.state}
      </span>
      <span>{line.detail}</span>
      {line.evidenceUpdated ? <span>{line.evidenceUpdated}</span> : null}
    </p>
  );
}
