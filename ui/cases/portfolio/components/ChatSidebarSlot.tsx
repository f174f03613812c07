import { X } from "lucide-react";

interface ChatSidebarSlotProps {
  /** The case the panel asks about; null asks across the portfolio. */
  caseId: number | null;
  /** Displayed caption of the active case, when it is in the list. */
  caption?: string;
  onClose: () => void;
}

/**
 * Place of the assistant's chat panel beside the grid. It names the scope the panel will ask in
 * and closes; the conversation itself is provided by the chat surface.
 */
export function ChatSidebarSlot({ caseId, caption, onClose }: ChatSidebarSlotProps) {
  const scope = caseId === null ? "Across the portfolio" : (caption ?? `TAR-${caseId}`);
  return (
    <aside aria-label="Chat panel" className="flex h-full min-h-0 flex-col bg-paper">
      <div className="flex h-12 shrink-0 items-center justify-between gap-2 border-b border-hairline-pane px-4">
        <div className="min-w-0">
          <p className="text-[11px] font-semibold tracking-[0.08em] text-ink-500 uppercase">Chat</p>
          <p className="truncate text-sm font-medium text-ink-900">{scope}</p>
        </div>
        <button
          type="button"
          aria-label="Close chat"
          onClick={onClose}
          className="inline-flex h-8 w-8 items-center justify-center rounded-md text-ink-600 hover:bg-bg-hover"
        >
          <X aria-hidden="true" size={16} />
        </button>
      </div>
      <div className="flex flex-1 items-center justify-center p-6 text-center text-sm text-ink-500">
        The assistant panel is not part of this build yet.
      </div>
    </aside>
  );
}
