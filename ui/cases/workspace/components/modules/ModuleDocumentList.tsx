import { FileText } from "lucide-react";
import { docId, type DocumentRecord } from "@/cases/workspace/utils/documents/record";
import { countPhrase } from "@/cases/workspace/utils/format";
import {
  RECENT_MODULE_DOCUMENTS,
  moduleDocumentLabel,
  moduleDocuments,
  type ModuleKey,
} from "@/cases/workspace/utils/modules";

/** The module's count and its most recently ingested documents, each opening the document. */
export function ModuleDocumentList({
  documents,
  moduleKey,
  onOpenDocument,
  onOpenDocuments,
}: {
  documents: readonly DocumentRecord[];
  moduleKey: ModuleKey;
  onOpenDocument: (id: number) => void;
  onOpenDocuments: () => void;
}) {
  const { total, recent } = moduleDocuments(documents, moduleKey);
  if (total === 0) return <p className="text-xs text-ink-500">No documents in this module yet.</p>;
  return (
    <div className="flex flex-col gap-1.5">
      <p className="text-xs font-medium text-ink-700">{countPhrase(total, "document")}</p>
      <ul className="flex flex-col gap-1">
        {recent.map((doc, index) => {
          const id = docId(doc);
          return (
            <li key={id ?? `doc-${index}`}>
              <button
                type="button"
                disabled={id === null}
                onClick={() => id !== null && onOpenDocument(id)}
                className="flex w-full items-center gap-2 rounded px-2 py-1 text-left text-xs text-ink-800 hover:bg-bg-hover"
              >
                <FileText aria-hidden="true" className="h-3.5 w-3.5 shrink-0 text-ink-500" />
                <span className="truncate">{moduleDocumentLabel(doc)}</span>
              </button>
            </li>
          );
        })}
      </ul>
      {total > RECENT_MODULE_DOCUMENTS ? (
        <button
          type="button"
          onClick={onOpenDocuments}
          className="self-start px-2 text-xs text-accent hover:underline"
        >
          {`+${total - RECENT_MODULE_DOCUMENTS} more in Documents`}
        </button>
      ) : null}
    </div>
  );
}
