import { Loader2 } from "lucide-react";
import { useEffect, useRef } from "react";
import { documentTaxonomy } from "@/chat";
import { confidencePercent } from "../utils/typeCorrection";

const { documentTypeLabel, familyColor, familyLabel, familyOfType } = documentTaxonomy;

export interface TypeOptionProps {
  id: string;
  type: string;
  selected: boolean;
  /** This row's type is being applied. */
  applying: boolean;
  /** Shown as a bar and "<percent>%" after the label (suggestions). */
  confidence?: number | null;
  /** Also name the type's family (search results). */
  showFamily?: boolean;
  onPick: (type: string) => void;
  onHover: () => void;
}

/** One row of the corrector's list box: a stripe in the family's colour and the type's label. */
export function TypeOption({
  id,
  type,
  selected,
  applying,
  confidence,
  showFamily = false,
  onPick,
  onHover,
}: TypeOptionProps) {
  const rowRef = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (selected) rowRef.current?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);
  const family = familyOfType(type);
  const percent =
    typeof confidence === "number" && Number.isFinite(confidence)
      ? confidencePercent(confidence)
      : null;
  return (
    <li
      ref={rowRef}
      id={id}
      role="option"
      aria-selected={selected}
      aria-disabled={applying || undefined}
      data-type={type}
      onClick={() => {
        if (!applying) onPick(type);
      }}
      onMouseMove={onHover}
      className={`flex cursor-pointer items-center gap-2 rounded-md py-1.5 pr-2 pl-1 text-sm text-ink-800 ${
        selected ? "bg-accent-soft text-ink-900" : "hover:bg-bg-hover"
      } ${applying ? "cursor-wait opacity-60" : ""}`}
    >
      <span
        aria-hidden="true"
        className="h-5 w-1 shrink-0 rounded-full"
        style={{ backgroundColor: familyColor(family) }}
      />
      <span className="min-w-0 flex-1 truncate">{documentTypeLabel(type)}</span>
      {showFamily && (
        <span className="shrink-0 truncate text-xs text-ink-500">{familyLabel(family)}</span>
      )}
      {percent !== null && (
        <span className="flex shrink-0 items-center gap-1.5">
          <span aria-hidden="true" className="h-1 w-12 overflow-hidden rounded-full bg-bg-hover">
            <span className="block h-full bg-accent" style={{ width: `${percent}%` }} />
          </span>
          <span aria-hidden="true" className="w-9 text-right text-xs text-ink-600 tabular-nums">
            {`${percent}%`}
          </span>
          <span className="sr-only">{`${percent}% confidence`}</span>
        </span>
      )}
      {applying && <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />}
    </li>
  );
}
