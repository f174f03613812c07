import { useState } from "react";
import Markdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { UserAvatar } from "@/core/palette/UserAvatar";
import type { CaseNote } from "@/cases/workspace/utils/caseRecord";
import {
  isPromotedNote,
  noteDate,
  promotedSummary,
  splitDisclosure,
} from "@/cases/workspace/utils/notes";
import { NoteTagChip } from "./NoteTagChip";

function AuthorLine({ note }: { note: CaseNote }) {
  const author = note.author?.trim() ? note.author : "Anonymous";
  return (
    <div className="mt-2 flex items-center gap-2 text-xs text-ink-500">
      {note.author_color ? <UserAvatar name={author} color={note.author_color} size="xs" /> : null}
      <span>{`${author} · ${noteDate(note.created_at)}`}</span>
    </div>
  );
}

function PromotedNote({ note }: { note: CaseNote }) {
  const [open, setOpen] = useState(false);
  const { body, disclosure } = splitDisclosure(note.content ?? "");
  return (
    <>
      <div className="flex items-center justify-between gap-2">
        <span className="text-xs font-semibold text-accent">Promoted from Ask Merid</span>
        <NoteTagChip tag={note.tag} />
      </div>
      <p className="mt-1 text-sm text-ink-800">{promotedSummary(body)}</p>
      <AuthorLine note={note} />
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="mt-2 text-xs font-medium text-accent hover:underline"
      >
        {open ? "Hide note" : "Open note"}
      </button>
      {open ? (
        <div className="mt-2 space-y-2 text-sm text-ink-800 [&_a]:text-accent [&_li]:ml-4 [&_ol]:list-decimal [&_table]:text-xs [&_td]:border [&_td]:border-hairline-row [&_td]:px-1 [&_th]:border [&_th]:border-hairline-row [&_th]:px-1 [&_ul]:list-disc">
          <Markdown remarkPlugins={[remarkGfm]}>{body}</Markdown>
          {disclosure !== null ? (
            <details className="rounded-md bg-bg-muted px-2 py-1 text-xs text-ink-600">
              <summary className="cursor-pointer font-medium">Promotion scope</summary>
              <p className="mt-1 whitespace-pre-wrap">{disclosure}</p>
            </details>
          ) : null}
        </div>
      ) : null}
    </>
  );
}

/** One case note: plain text, or a promoted chat answer behind an open toggle. */
export function NoteItem({ note }: { note: CaseNote }) {
  return (
    <li className="rounded-lg bg-bg-muted p-3">
      {isPromotedNote(note) ? (
        <PromotedNote note={note} />
      ) : (
        <>
          <p className="whitespace-pre-wrap text-sm text-ink-800">{note.content}</p>
          <div className="flex items-center justify-between gap-2">
            <AuthorLine note={note} />
            <NoteTagChip tag={note.tag} />
          </div>
        </>
      )}
    </li>
  );
}
