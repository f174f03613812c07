import { MessageSquare } from "lucide-react";

export interface ChatSidebarSlotProps {
  caseId: number;
  caption: string;
  pinned: readonly number[];
  seedQuestion: string | null;
  onUnpin: (id: number) => void;
  /** Opens a cited document in the Documents tab. */
  onOpenDocument: (id: number, citation?: unknown) => void;
  onClose: () => void;
  /** The chat calls this once it has taken the seed question. */
  onSeedConsumed: () => void;
}

/**
 * Where the embedded case chat goes. This build does not carry the chat yet, so the slot says
 * so and shows what the chat would be given; it never consumes the seed question.
 */
export function ChatSidebarSlot({ caseId, caption, pinned, seedQuestion }: ChatSidebarSlotProps) {
  return (
    <div
      data-slot="chat-sidebar"
      className="flex flex-col gap-2 rounded-lg border border-dashed border-paper-border-strong bg-bg-muted p-4 text-sm"
    >
      <p className="flex items-center gap-2 font-semibold text-ink-900">
        <MessageSquare aria-hidden="true" className="h-4 w-4" />
        Case chat is not available yet
      </p>
      <p className="text-ink-600">
        {`Asking Merid about ${caption} (TAR-${caseId}) arrives with the chat panel.`}
        {pinned.length > 0 ? ` It will be scoped to ${pinned.length} pinned document(s).` : ""}
      </p>
      {seedQuestion ? (
        <blockquote className="border-l-2 border-accent pl-2 text-ink-700">
          {seedQuestion}
        </blockquote>
      ) : null}
    </div>
  );
}
