import { Paperclip } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useBasket } from "@/core/exhibits/basketStore";
import { useReadOnly } from "@/core/frame/guards";
import { ExhibitBasketDialog, type BasketDocument } from "./ExhibitBasketDialog";

type Doc = BasketDocument & { document_id?: unknown; id?: unknown };

/** Opens the case's exhibit basket; hidden in read-only mode. */
export function ExhibitsButton({
  caseId,
  documents,
}: {
  caseId: number;
  documents: readonly Doc[];
}) {
  const { readOnly } = useReadOnly();
  const basket = useBasket(caseId);
  const [anchor, setAnchor] = useState<{ top: number; right: number } | null>(null);
  const open = anchor !== null;
  const button = useRef<HTMLButtonElement>(null);
  const byId = useMemo(() => {
    const m = new Map<number, BasketDocument>();
    for (const d of documents) {
      const id = typeof d.document_id === "number" ? d.document_id : d.id;
      if (typeof id === "number") m.set(id, d);
    }
    return m;
  }, [documents]);
  if (readOnly) return null;
  const close = () => {
    setAnchor(null);
    button.current?.focus();
  };
  // The tab bar scrolls sideways and would clip the dialog, so it hangs from the viewport.
  const show = () => {
    const rect = button.current?.getBoundingClientRect();
    setAnchor({
      top: (rect?.bottom ?? 0) + 6,
      right: Math.max(8, window.innerWidth - (rect?.right ?? window.innerWidth)),
    });
  };
  return (
    <div className="ml-auto">
      <button
        ref={button}
        type="button"
        aria-label={basket.length === 0 ? "Exhibits (empty)" : `Exhibits (${basket.length})`}
        aria-expanded={open}
        onClick={() => (open ? close() : show())}
        className="inline-flex items-center gap-1.5 rounded-md border border-hairline-input px-2.5 py-1.5 text-xs font-medium text-ink-800 hover:bg-bg-hover"
      >
        <Paperclip aria-hidden="true" className="h-3.5 w-3.5" />
        Exhibits
        {basket.length > 0 ? (
          <span className="rounded-full bg-bg-tint px-1.5 tabular-nums">{basket.length}</span>
        ) : null}
      </button>
      {anchor ? (
        <ExhibitBasketDialog caseId={caseId} documents={byId} anchor={anchor} onClose={close} />
      ) : null}
    </div>
  );
}
