import { useCallback, useRef, useState } from "react";
import { toast } from "sonner";
import { documentTaxonomy } from "@/chat";
import { correctionFailureMessage, useCorrectDocumentType } from "../api/correctDocumentType";
import { correctionDescription } from "../utils/typeCorrection";

/**
 * Applies a type to a document once at a time. An empty type, the current type, or a second
 * request while one runs are ignored. Success raises "Reclassified" and calls `onSuccess`;
 * failure raises "Could not reclassify" and frees the corrector for another try.
 */
export function useTypeCorrection(
  documentId: number | string,
  currentType: string,
  onSuccess: (newType: string) => void,
): { applying: string | null; apply: (type: string) => void } {
  const [applying, setApplying] = useState<string | null>(null);
  const inFlight = useRef(false);
  const { mutateAsync: correct } = useCorrectDocumentType();

  const apply = useCallback(
    (type: string) => {
      const current = documentTaxonomy.normalizeTypeKey(currentType) ?? currentType;
      if (!type || type === current || inFlight.current) return;
      inFlight.current = true;
      setApplying(type);
      correct({ documentId, type }).then(
        (result) => {
          toast.success("Reclassified", {
            description: correctionDescription(result, documentTaxonomy.documentTypeLabel(type)),
          });
          onSuccess(type);
        },
        (error: unknown) => {
          toast.error("Could not reclassify", { description: correctionFailureMessage(error) });
          inFlight.current = false;
          setApplying(null);
        },
      );
    },
    [documentId, currentType, onSuccess, correct],
  );

  return { applying, apply };
}
