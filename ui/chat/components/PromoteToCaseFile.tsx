import { useState } from "react";
import { useReadOnly } from "@/core/frame/guards";
import { useCreateCaseNote } from "@/core/cases/caseNotes";
import type { ChatMessage } from "../stores/chatTypes";
import { canPromote, promotionContent } from "../utils/promotion";
import { toPositiveId } from "@/core/cases/positiveId";

const NOTE_AUTHOR_KEY = "tarsel_note_author";
const TAGS = ["strategy", "coverage", "discovery", "settlement", "alert"];

function storedAuthor(): string {
  try {
    return localStorage.getItem(NOTE_AUTHOR_KEY) ?? "";
  } catch {
    return "";
  }
}

/** Files a case-scoped answer as a case note carrying its provenance. */
export function PromoteToCaseFile({
  message,
  caseId,
}: {
  message: ChatMessage;
  caseId?: number | string | null;
}) {
  const { readOnly } = useReadOnly();
  const { mutateAsync: createNote } = useCreateCaseNote();
  const [open, setOpen] = useState(false);
  const [author, setAuthor] = useState(storedAuthor);
  const [tag, setTag] = useState("strategy");
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [done, setDone] = useState<string | null>(null);

  if (readOnly || !canPromote(message, caseId)) return null;
  const id = toPositiveId(caseId) as number;
  if (done) return <p className="mt-2 text-[11px] text-granted">{done}</p>;
  if (!open) {
    return (
      <button
        type="button"
        className="mt-2 text-[11px] text-accent underline"
        onClick={() => setOpen(true)}
      >
        Promote to case file
      </button>
    );
  }

  const promote = async () => {
    if (saving) return;
    setSaving(true);
    setError(null);
    const name = author.trim() || "Unknown";
    try {
      const { replay } = await createNote({
        caseId: id,
        note: {
          content: promotionContent(message),
          tag,
          author: name,
          source_conversation_id: message.sourceConversationId ?? undefined,
          source_message_id: message.sourceMessageId ?? undefined,
        },
      });
      try {
        localStorage.setItem(NOTE_AUTHOR_KEY, name);
      } catch {
        // the name is a convenience only
      }
      setDone(
        replay
          ? "Already promoted — Case Notes holds the existing record."
          : "Promoted to Case Notes with its provenance record.",
      );
    } catch (failure) {
      setError((failure as Error)?.message || "Could not promote the answer");
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="mt-2 flex flex-wrap items-center gap-2 text-[11px]">
      <input
        className="h-7 rounded border border-hairline-input bg-paper px-2"
        placeholder="Your name"
        aria-label="Promoting attorney name"
        value={author}
        onChange={(e) => setAuthor(e.target.value)}
      />
      <select
        className="h-7 rounded border border-hairline-input bg-paper px-1"
        aria-label="Note tag"
        value={tag}
        onChange={(e) => setTag(e.target.value)}
      >
        {TAGS.map((t) => (
          <option key={t} value={t}>
            {t}
          </option>
        ))}
      </select>
      <button
        type="button"
        className="h-7 rounded bg-accent px-2 text-accent-fill-foreground disabled:opacity-60"
        disabled={saving}
        onClick={() => void promote()}
      >
        Promote
      </button>
      <button type="button" className="h-7 px-2 text-ink-600" onClick={() => setOpen(false)}>
        Cancel
      </button>
      {error ? (
        <p role="alert" className="w-full text-denied">
          {error}
        </p>
      ) : null}
    </div>
  );
}
