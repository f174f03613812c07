import { ChevronLeft, Search, X } from "lucide-react";
import type { RefObject } from "react";
import { documentTaxonomy } from "@/chat";
import type { CorrectorMode } from "../utils/typeCorrection";

const { documentTypeLabel, familyLabel, familyOfType } = documentTaxonomy;

const iconButton =
  "inline-flex h-6 w-6 shrink-0 items-center justify-center rounded-md text-ink-500 hover:bg-bg-hover hover:text-ink-900";

export interface CorrectorHeaderProps {
  mode: CorrectorMode;
  currentType: string;
  search: string;
  searchRef: RefObject<HTMLInputElement | null>;
  onSearchChange: (text: string) => void;
  onBack: () => void;
  onCancel: () => void;
}

/** The corrector's top line: the current type, the family being browsed, or the search field. */
export function CorrectorHeader({
  mode,
  currentType,
  search,
  searchRef,
  onSearchChange,
  onBack,
  onCancel,
}: CorrectorHeaderProps) {
  const close = (
    <button type="button" aria-label="Cancel" onClick={onCancel} className={iconButton}>
      <X aria-hidden="true" className="h-3.5 w-3.5" />
    </button>
  );
  if (mode === "search") {
    return (
      <div className="flex items-center gap-2 border-b border-paper-border px-2 py-1.5">
        <Search aria-hidden="true" className="h-3.5 w-3.5 shrink-0 text-ink-500" />
        <input
          ref={searchRef}
          type="text"
          value={search}
          onChange={(e) => onSearchChange(e.target.value)}
          placeholder="Search all types…"
          aria-label="Search types"
          autoComplete="off"
          spellCheck={false}
          className="min-w-0 flex-1 bg-transparent py-0.5 text-sm text-ink-900 outline-none placeholder:text-ink-slash"
        />
        <button type="button" aria-label="Close search" onClick={onBack} className={iconButton}>
          <X aria-hidden="true" className="h-3.5 w-3.5" />
        </button>
      </div>
    );
  }
  if (mode === "family") {
    return (
      <div className="flex items-center justify-between gap-2 border-b border-paper-border px-2 py-1.5">
        <button
          type="button"
          aria-label="Back"
          onClick={onBack}
          className="inline-flex min-w-0 items-center gap-1 rounded-md px-1 py-0.5 text-sm font-medium text-ink-800 hover:bg-bg-hover"
        >
          <ChevronLeft aria-hidden="true" className="h-3.5 w-3.5 shrink-0" />
          <span className="truncate">{familyLabel(familyOfType(currentType))}</span>
        </button>
        {close}
      </div>
    );
  }
  return (
    <div className="flex items-center justify-between gap-2 border-b border-paper-border px-3 py-1.5">
      <p className="min-w-0 truncate text-sm text-ink-600">
        {"Currently: "}
        <strong className="font-semibold text-ink-900">{documentTypeLabel(currentType)}</strong>
      </p>
      {close}
    </div>
  );
}
