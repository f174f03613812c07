import { TABS, type TabLabel } from "@/cases/workspace/utils/urlState";
import { ExhibitsButton } from "../exhibits/ExhibitsButton";
import type { DocumentRecord } from "@/cases/workspace/utils/documents/record";

export function TabBar({
  tab,
  caseId,
  documents,
  onTab,
}: {
  tab: TabLabel;
  caseId: number;
  documents: readonly DocumentRecord[];
  onTab: (tab: TabLabel) => void;
}) {
  return (
    <div className="flex items-center gap-1 overflow-x-auto border-b border-hairline-pane bg-bg px-4 py-2 md:px-6">
      {TABS.map((label) => (
        <button
          key={label}
          type="button"
          aria-pressed={tab === label}
          onClick={() => onTab(label)}
          className={`shrink-0 rounded-md px-3 py-1.5 text-sm ${
            tab === label
              ? "bg-bg-tint font-semibold text-ink-900"
              : "text-ink-600 hover:bg-bg-hover hover:text-ink-900"
          }`}
        >
          {label}
        </button>
      ))}
      <ExhibitsButton caseId={caseId} documents={documents} />
    </div>
  );
}
