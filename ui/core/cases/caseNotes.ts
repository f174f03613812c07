import { useMutation, useQueryClient } from "@tanstack/react-query";
import { readJsonOrThrow } from "../api/readJson";
import { queryKeys } from "../queryKeys";
import { apiUrl } from "../settings";
import { toPositiveId } from "./positiveId";

export interface NewCaseNote {
  content: string;
  tag: string | null;
  author: string;
  source_conversation_id?: string;
  source_message_id?: string;
}

export const ONE_SIDED_PROMOTION = "Promotion requires both source ids or neither";

/**
 * POST /api/cases/{id}/notes. A promotion carries both source ids or neither (one alone fails
 * before sending). `replay` is true when the service answered 200: it already held the note.
 */
export async function createCaseNote(
  caseId: number | string,
  note: NewCaseNote,
): Promise<{ note: unknown; replay: boolean }> {
  const hasConversation = Boolean(note.source_conversation_id);
  const hasMessage = Boolean(note.source_message_id);
  if (hasConversation !== hasMessage) throw new Error(ONE_SIDED_PROMOTION);
  const id = toPositiveId(caseId);
  if (id === null) throw new Error("The case id is not valid");
  const body: Record<string, unknown> = {
    content: note.content,
    tag: note.tag ? note.tag : null,
    author: note.author,
  };
  if (hasConversation && hasMessage) {
    body.source_conversation_id = note.source_conversation_id;
    body.source_message_id = note.source_message_id;
  }
  const response = await fetch(apiUrl(`/api/cases/${id}/notes`), {
    method: "POST",
    headers: { "Content-Type": "application/json" },
    body: JSON.stringify(body),
  });
  const created = await readJsonOrThrow(response, "Create note");
  return { note: created, replay: response.status === 200 };
}

/** Files a case note; the case record (which lists the notes) is read again. */
export function useCreateCaseNote() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: ({ caseId, note }: { caseId: number | string; note: NewCaseNote }) =>
      createCaseNote(caseId, note),
    onSuccess: (_result, { caseId }) => {
      void client.invalidateQueries({ queryKey: queryKeys.case(caseId) });
    },
  });
}
