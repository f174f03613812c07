import { Paperclip } from "lucide-react";
import { TABS, type TabLabel } from "@/cases/workspace/utils/urlState";

/** Exhibit binders are built from the Documents tab's basket, which this build does not carry yet. */
function ExhibitsButtonSlot({ documentCount }: { documentCount: number }) {
  return (
    <button
      type="button"
      disabled
      data-slot="exhibits-button"
      title={`Exhibit binders are not available yet (${documentCount} documents on file)`}
      className="ml-auto inline-flex items-center gap-1.5 rounded-md border border-hairline-input px-2.5 py-1.5 text-xs font-medium text-ink-500 disabled:cursor-not-allowed disabled:opacity-60"
    >
      <Paperclip aria-hidden="true" className="h-3.5 w-3.5" />
      Exhibits
    </button>
  );
}

export function TabBar({
  tab,
  documentCount,
  onTab,
}: {
  tab: TabLabel;
  documentCount: number;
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
      <ExhibitsButtonSlot documentCount={documentCount} />
    </div>
  );
}
