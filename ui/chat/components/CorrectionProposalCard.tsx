import { useState } from "react";
import { useCorrectCaseField } from "@/core/cases/fieldCorrection";
import { useChatStore } from "../stores/chatStore";
import type { ChatMessage } from "../stores/chatTypes";
import { correctionFieldLabel } from "../utils/answerLines";
import type { DocClick } from "./AnswerBody";

const NOT_DEPLOYED = "Correction service not deployed yet.";

interface Props {
  message: ChatMessage;
  caseId?: number | string | null;
  onDocClick?: DocClick;
}

/** A field correction the assistant proposes; confirming writes it to the case record. */
export function CorrectionProposalCard({ message, caseId, onDocClick }: Props) {
  const setProposalState = useChatStore((s) => s.setProposalState);
  const { mutateAsync: correct } = useCorrectCaseField();
  const proposal = message.proposal ?? {};
  const state = message.proposalState ?? "pending";
  const quote = proposal.source_quote ?? "";
  const rationale = proposal.rationale ?? "";
  const long = `${quote} ${rationale}`.length > 160;
  const [showDetail, setShowDetail] = useState(!long);
  const label = correctionFieldLabel(proposal.field);

  if (state === "dismissed") return <p className="text-xs text-ink-500">Correction dismissed</p>;
  if (state === "confirmed")
    return <p className="text-xs text-granted">{`Corrected — ${label} updated`}</p>;
  if (state === "unavailable")
    return <p className="text-xs text-ink-600">{message.proposalError || NOT_DEPLOYED}</p>;

  const confirm = async () => {
    const id = proposal.proposal_id;
    setProposalState(id, "confirming");
    try {
      await correct({
        caseId: caseId ?? "",
        correction: {
          field: String(proposal.field ?? ""),
          value: proposal.corrected_value,
          source_document_id: proposal.source_document_id ?? undefined,
          source_note: quote || rationale || undefined,
        },
      });
      setProposalState(id, "confirmed");
    } catch (failure) {
      if ((failure as { status?: number })?.status === 404)
        setProposalState(id, "unavailable", NOT_DEPLOYED);
      else
        setProposalState(
          id,
          "error",
          (failure as Error)?.message || "Correction failed. You can retry.",
        );
    }
  };

  const confirming = state === "confirming";
  const docId = proposal.source_document_id;
  return (
    <div className="max-w-[92%] rounded-lg border border-partial bg-paper p-3 text-xs text-ink-800">
      <p className="font-semibold text-ink-900">Proposed correction</p>
      <p className="mt-1">
        {`Correct ${label}: `}
        <s className="text-ink-500">{String(proposal.current_value ?? "")}</s>
        {" → "}
        <strong>{String(proposal.corrected_value ?? "")}</strong>
      </p>
      {long ? (
        <button
          type="button"
          className="mt-1 text-accent underline"
          onClick={() => setShowDetail((v) => !v)}
        >
          {showDetail ? "Hide detail" : "Show detail"}
        </button>
      ) : null}
      {showDetail ? (
        <div className="mt-1 space-y-1 text-ink-600">
          {rationale ? <p>{rationale}</p> : null}
          {quote ? <p className="italic">{`“${quote}”`}</p> : null}
        </div>
      ) : null}
      {docId !== undefined && docId !== null ? (
        <button
          type="button"
          className="mt-1 text-accent underline"
          onClick={() => onDocClick?.(docId, { document_id: docId })}
        >
          {`Source: Doc #${docId}`}
        </button>
      ) : null}
      {state === "error" && message.proposalError ? (
        <p role="alert" className="mt-1 text-denied">
          {message.proposalError}
        </p>
      ) : null}
      <div className="mt-2 flex gap-2">
        <button
          type="button"
          disabled={confirming}
          className="rounded bg-accent px-2 py-1 text-accent-fill-foreground disabled:opacity-60"
          onClick={() => void confirm()}
        >
          {confirming
            ? "Confirming…"
            : state === "error"
              ? "Retry correction"
              : "Confirm correction"}
        </button>
        <button
          type="button"
          disabled={confirming}
          className="rounded border border-hairline-input px-2 py-1 disabled:opacity-60"
          onClick={() => setProposalState(proposal.proposal_id, "dismissed")}
        >
          Dismiss
        </button>
      </div>
    </div>
  );
}
