import { useRef, useState, type FormEvent } from "react";
import { useCreateCaseNote } from "@/core/cases/caseNotes";
import type { CaseNote } from "@/cases/workspace/utils/caseRecord";
import {
  capitalise,
  NOTE_TAGS,
  readNoteAuthor,
  rememberNoteAuthor,
} from "@/cases/workspace/utils/notes";
import { Card, fieldClass, primaryButtonClass } from "../Card";
import { NoteItem } from "./NoteItem";

function NoteComposer({ caseId, onSaved }: { caseId: number | string; onSaved?: () => void }) {
  const [text, setText] = useState("");
  const [tag, setTag] = useState("");
  const [author, setAuthor] = useState(readNoteAuthor);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const inFlight = useRef(false);
  const { mutateAsync: createNote } = useCreateCaseNote();

  async function save(event: FormEvent) {
    event.preventDefault();
    const content = text.trim();
    if (!content || inFlight.current) return;
    inFlight.current = true;
    setSaving(true);
    setError(null);
    const name = author.trim() || "Unknown";
    try {
      await createNote({ caseId, note: { content, tag: tag || null, author: name } });
      rememberNoteAuthor(name);
      setText("");
      setTag("");
      onSaved?.();
    } catch (e) {
      setError(e instanceof Error && e.message ? e.message : "Could not save note");
    } finally {
      inFlight.current = false;
      setSaving(false);
    }
  }

  return (
    <form onSubmit={save} className="mt-3 flex flex-col gap-2">
      <textarea
        value={text}
        onChange={(e) => setText(e.target.value)}
        placeholder="Add a note…"
        rows={3}
        className={`${fieldClass} resize-y`}
      />
      <div className="flex flex-wrap items-center gap-2">
        <select
          aria-label="Note tag"
          value={tag}
          onChange={(e) => setTag(e.target.value)}
          className={fieldClass}
        >
          <option value="">No tag</option>
          {NOTE_TAGS.map((t) => (
            <option key={t} value={t}>
              {capitalise(t)}
            </option>
          ))}
        </select>
        <input
          aria-label="Note author"
          placeholder="Your name"
          value={author}
          onChange={(e) => setAuthor(e.target.value)}
          className={`${fieldClass} min-w-0 flex-1`}
        />
        <button
          type="submit"
          disabled={saving || text.trim() === ""}
          className={primaryButtonClass}
        >
          {saving ? "Saving…" : "Add"}
        </button>
      </div>
      {error ? (
        <p role="alert" className="text-xs text-denied">
          {error}
        </p>
      ) : null}
    </form>
  );
}

/** The case's notes, newest as the record orders them, with a composer for writers. */
export function NotesPanel({
  caseId,
  notes,
  readOnly,
  onSaved,
}: {
  caseId: number | string;
  notes: CaseNote[];
  readOnly: boolean;
  /** Called after a saved note (the case record is then read again). */
  onSaved?: () => void;
}) {
  return (
    <Card title="Notes">
      {notes.length === 0 ? (
        <p className="text-sm text-ink-500">No notes yet</p>
      ) : (
        <ul className="flex flex-col gap-2">
          {notes.map((note, i) => (
            <NoteItem key={note.id ?? `n${i}`} note={note} />
          ))}
        </ul>
      )}
      {readOnly ? null : <NoteComposer caseId={caseId} onSaved={onSaved} />}
    </Card>
  );
}
