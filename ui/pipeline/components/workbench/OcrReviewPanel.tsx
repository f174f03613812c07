import { useCallback, useRef, useState } from "react";
import { useNavigate } from "react-router";
import { useReviewDocument, useReviewQueue, type ReviewItem } from "../../api/review";
import { failureOutcome, reviewItemType } from "../../utils/reviewQueue";
import { ActionFeedback, type ActionOutcome } from "../ActionFeedback";
import { DocumentTypeSummary } from "../DocumentTypeSummary";
import { DocumentViewer } from "../viewer/DocumentViewer";
import { ReviewCard } from "./ReviewCard";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Completed documents whose type waits for confirmation: approve, reject or correct it. */
export function OcrReviewPanel() {
  const review = useReviewQueue();
  const decide = useReviewDocument();
  const navigate = useNavigate();
  const [feedback, setFeedback] = useState<ActionOutcome>(null);
  const [busy, setBusy] = useState<number | null>(null);
  const busyRef = useRef<number | null>(null);
  const [viewing, setViewing] = useState<ReviewItem | null>(null);

  const latest = useRef({ decide, navigate });
  latest.current = { decide, navigate };

  const onDecide = useCallback(async (item: ReviewItem, approved: boolean) => {
    if (busyRef.current !== null) return;
    const id = item.document_id;
    busyRef.current = id;
    setBusy(id);
    setFeedback(null);
    try {
      await latest.current.decide.mutateAsync({ documentId: id, approved });
      setFeedback({ kind: "ok", text: `Document #${id} ${approved ? "approved" : "rejected"}.` });
    } catch (error) {
      setFeedback(
        failureOutcome(`${approved ? "Approve" : "Reject"} failed for document #${id}: `, error),
      );
    } finally {
      busyRef.current = null;
      setBusy(null);
    }
  }, []);
  const runDecide = useCallback(
    (item: ReviewItem, approved: boolean) => void onDecide(item, approved),
    [onDecide],
  );
  const onOpenCase = useCallback(
    (item: ReviewItem) =>
      void latest.current.navigate(`/cases/${item.case_id ?? ""}?tab=Documents`),
    [],
  );
  const onView = useCallback((item: ReviewItem) => setViewing(item), []);
  const closeViewer = useCallback(() => setViewing(null), []);

  if (review.isPending) return <p className="text-sm text-ink-600">Loading reviews…</p>;
  if (review.isError) {
    return (
      <p role="alert" className="text-sm text-denied">
        Error: {messageOf(review.error)}
      </p>
    );
  }
  const items = review.data;
  return (
    <div className="flex flex-col gap-3">
      <ActionFeedback feedback={feedback} />
      {items.length === 0 ? (
        <p className="text-sm text-ink-600">No documents pending review</p>
      ) : (
        <ul aria-label="Documents pending review" className="grid gap-2 md:grid-cols-2">
          {items.map((item) => (
            <ReviewCard
              key={item.document_id}
              item={item}
              busy={busy === item.document_id}
              onOpenCase={onOpenCase}
              onView={onView}
              onDecide={runDecide}
            />
          ))}
        </ul>
      )}
      {viewing ? (
        <DocumentViewer
          documentId={viewing.document_id}
          open
          mode="modal"
          onClose={closeViewer}
          footerSlot={
            <DocumentTypeSummary
              documentId={viewing.document_id}
              currentType={reviewItemType(viewing)}
              confidence={viewing.classification_confidence ?? null}
              method={viewing.classification_method ?? null}
              alternatives={viewing.classification_alternatives ?? null}
              onCorrected={closeViewer}
            />
          }
        />
      ) : null}
    </div>
  );
}
