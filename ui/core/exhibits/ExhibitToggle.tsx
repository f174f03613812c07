import { Bookmark, BookmarkCheck } from "lucide-react";
import type { MouseEvent } from "react";
import { useReadOnly } from "@/core/frame/guards";
import { useBasket, useExhibitBasket } from "./basketStore";

/** Adds the document to the case's exhibit basket or takes it out; hidden in read-only mode. */
export function ExhibitToggle({
  caseId,
  documentId,
}: {
  caseId: number | string;
  documentId: number | null | undefined;
}) {
  const { readOnly } = useReadOnly();
  const basket = useBasket(caseId);
  const toggle = useExhibitBasket((s) => s.toggle);
  if (readOnly || documentId === null || documentId === undefined) return null;
  const inBasket = basket.includes(documentId);
  const label = inBasket ? "Remove from exhibits" : "Add to exhibits";
  const click = (e: MouseEvent) => {
    e.stopPropagation();
    e.preventDefault();
    toggle(caseId, documentId);
  };
  const Icon = inBasket ? BookmarkCheck : Bookmark;
  return (
    <button
      type="button"
      aria-pressed={inBasket}
      aria-label={label}
      title={label}
      onClick={click}
      className={`inline-flex h-6 w-6 shrink-0 items-center justify-center rounded hover:bg-bg-hover ${
        inBasket ? "text-accent" : "text-ink-500"
      }`}
    >
      <Icon aria-hidden="true" className="h-3.5 w-3.5" />
    </button>
  );
}
