import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { documentTaxonomy } from "@/chat";
import {
  UNCLASSIFIED_TYPE,
  familyListFor,
  moveHighlight,
  searchTypes,
  suggestionsFor,
  type CorrectorMode,
  type TypeAlternative,
} from "../utils/typeCorrection";
import { CorrectorHeader } from "./CorrectorHeader";
import { TypeOption } from "./TypeOption";
import { useTypeCorrection } from "./useTypeCorrection";

const { familyColor, familyLabel, familyOfType, normalizeTypeKey } = documentTaxonomy;

export interface DocumentTypeCorrectorProps {
  documentId: number | string;
  currentType: string;
  alternatives?: readonly TypeAlternative[] | null;
  onSuccess: (newType: string) => void;
  onCancel: () => void;
}

const escapeButton =
  "flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm text-ink-700 hover:bg-bg-hover disabled:cursor-wait disabled:opacity-60";

/**
 * A keyboard-driven dialog that reclassifies one document: the classifier's suggestions, the
 * other types of the current family, or a search over every type. Arrow keys and Enter act on the
 * list shown; "/" opens the search; Escape steps back, then cancels.
 */
export function DocumentTypeCorrector({
  documentId,
  currentType,
  alternatives,
  onSuccess,
  onCancel,
}: DocumentTypeCorrectorProps) {
  const [mode, setMode] = useState<CorrectorMode>("default");
  const [search, setSearch] = useState("");
  const [highlight, setHighlight] = useState(0);
  const { applying, apply } = useTypeCorrection(documentId, currentType, onSuccess);
  const dialogRef = useRef<HTMLDivElement>(null);
  const searchRef = useRef<HTMLInputElement>(null);
  const listId = useId();

  const suggestions = useMemo(
    () => suggestionsFor(alternatives, currentType),
    [alternatives, currentType],
  );
  const rows = useMemo(() => {
    if (mode === "family") return familyListFor(currentType);
    if (mode === "search") return searchTypes(search, currentType);
    return suggestions.map((s) => s.type);
  }, [mode, search, currentType, suggestions]);
  const family = familyOfType(currentType);

  const enterMode = (next: CorrectorMode) => {
    setMode(next);
    setSearch("");
    setHighlight(0);
  };
  const changeSearch = (text: string) => {
    setSearch(text);
    setHighlight(0);
  };

  useEffect(() => {
    if (mode === "search") searchRef.current?.focus();
    else dialogRef.current?.focus();
  }, [mode]);

  // In the default mode Escape anywhere on the page dismisses the corrector.
  useEffect(() => {
    if (mode !== "default") return;
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (dialogRef.current?.contains(event.target as Node)) return;
      onCancel();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [mode, onCancel]);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      if (mode === "default") onCancel();
      else enterMode("default");
      return;
    }
    if (event.key === "/" && mode !== "search") {
      event.preventDefault();
      enterMode("search");
      return;
    }
    if (rows.length === 0) return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      setHighlight((i) => moveHighlight(i, event.key === "ArrowDown" ? 1 : -1, rows.length));
      return;
    }
    // A focused button answers Enter itself.
    if (event.key === "Enter" && !(event.target instanceof HTMLButtonElement)) {
      event.preventDefault();
      const type = rows[Math.min(highlight, rows.length - 1)];
      if (type) apply(type);
    }
  };

  const optionId = (index: number) => `${listId}-option-${index}`;
  const listbox = (label: string) => (
    <ul
      role="listbox"
      aria-label={label}
      aria-activedescendant={rows.length > 0 ? optionId(highlight) : undefined}
      className="flex flex-col gap-0.5"
    >
      {rows.map((type, index) => (
        <TypeOption
          key={type}
          id={optionId(index)}
          type={type}
          selected={index === highlight}
          applying={applying === type}
          confidence={mode === "default" ? suggestions[index]?.confidence : undefined}
          showFamily={mode === "search"}
          onPick={apply}
          onHover={() => setHighlight(index)}
        />
      ))}
    </ul>
  );

  return (
    <div
      ref={dialogRef}
      role="dialog"
      aria-label="Correct document type"
      tabIndex={-1}
      onKeyDown={onKeyDown}
      data-mode={mode}
      className={`flex flex-col rounded-lg border border-paper-border bg-paper text-ink-900 shadow-lg outline-none ${
        mode === "search" ? "w-[28rem]" : "w-80"
      } max-w-full`}
    >
      <CorrectorHeader
        mode={mode}
        currentType={currentType}
        search={search}
        searchRef={searchRef}
        onSearchChange={changeSearch}
        onBack={() => enterMode("default")}
        onCancel={onCancel}
      />
      <div className="max-h-72 overflow-y-auto p-1.5">
        {mode === "default" && (
          <>
            {suggestions.length > 0 ? (
              <section className="mb-1">
                <h3 className="px-2 pt-1 pb-1 text-xs font-medium text-ink-500">Did you mean…</h3>
                {listbox("Did you mean…")}
              </section>
            ) : (
              <p className="px-2 py-2 text-xs text-ink-500">
                No alternatives suggested. Use Family or Search below.
              </p>
            )}
            <div className="mt-1 flex flex-col gap-0.5 border-t border-paper-border pt-1">
              <button type="button" className={escapeButton} onClick={() => enterMode("family")}>
                <span
                  aria-hidden="true"
                  className="h-2 w-2 shrink-0 rounded-full"
                  style={{ backgroundColor: familyColor(family) }}
                />
                {`Pick from ${familyLabel(family)}`}
              </button>
              <button type="button" className={escapeButton} onClick={() => enterMode("search")}>
                Search all types…
              </button>
              {normalizeTypeKey(currentType) !== UNCLASSIFIED_TYPE && (
                <button
                  type="button"
                  className={escapeButton}
                  disabled={applying === UNCLASSIFIED_TYPE}
                  onClick={() => apply(UNCLASSIFIED_TYPE)}
                >
                  Mark as Uncategorized
                </button>
              )}
            </div>
          </>
        )}
        {mode === "family" &&
          (rows.length > 0 ? (
            listbox(familyLabel(family))
          ) : (
            <p className="px-2 py-2 text-xs text-ink-500">No other types in this family.</p>
          ))}
        {mode === "search" &&
          (rows.length > 0 || search.trim() === "" ? (
            listbox("Search results")
          ) : (
            <p className="px-2 py-2 text-xs text-ink-500">{`No types match “${search.trim()}”.`}</p>
          ))}
      </div>
      {mode === "default" && (
        <p className="border-t border-paper-border px-3 py-1.5 text-[11px] text-ink-500">
          <kbd className="rounded border border-paper-border-strong px-1 font-mono">/</kbd>
          {" search · "}
          <kbd className="rounded border border-paper-border-strong px-1 font-mono">Esc</kbd>
          {" cancel"}
        </p>
      )}
    </div>
  );
}
