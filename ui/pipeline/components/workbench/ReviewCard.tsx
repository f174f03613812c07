import { memo } from "react";
import { documentTaxonomy } from "@/chat";
import type { ReviewItem } from "../../api/review";
import { operationalStateBadge, type OperationalTone } from "../../utils/operationalState";
import { reviewItemType } from "../../utils/reviewQueue";
import { ConfidenceBar } from "./ConfidenceBar";
import { ROW_BUTTON } from "./HoldRow";

const TONES: Record<OperationalTone, string> = {
  success: "bg-granted/10 text-granted",
  accent: "bg-accent-soft text-accent",
  failure: "bg-denied-faint text-denied",
  warning: "bg-partial/10 text-partial",
  neutral: "bg-bg-muted text-ink-700",
};

export interface ReviewCardProps {
  item: ReviewItem;
  busy: boolean;
  onOpenCase: (item: ReviewItem) => void;
  onView: (item: ReviewItem) => void;
  onDecide: (item: ReviewItem, approved: boolean) => void;
}

/** One completed document whose classification waits for a person. Memoised like the queue rows. */
export const ReviewCard = memo(function ReviewCard({
  item,
  busy,
  onOpenCase,
  onView,
  onDecide,
}: ReviewCardProps) {
  const badge = operationalStateBadge(item.operational_state);
  const label = documentTaxonomy.documentTypeLabel(reviewItemType(item));
  return (
    <li className="flex flex-col gap-2 rounded-lg border border-paper-border p-3 text-sm">
      <div className="flex flex-wrap items-center gap-2">
        <p className="font-medium text-ink-900">Document #{item.document_id}</p>
        {badge ? (
          <span className={`rounded px-1.5 py-0.5 text-xs font-medium ${TONES[badge.tone]}`}>
            {badge.label}
          </span>
        ) : null}
      </div>
      <p className="text-xs text-ink-600">
        Case {item.case_id ?? ""} · {label}
      </p>
      {item.extraction_summary ? (
        <p className="line-clamp-3 text-ink-700">{item.extraction_summary}</p>
      ) : null}
      {typeof item.ocr_confidence === "number" ? (
        <p className="flex items-center gap-2 text-xs text-ink-600">
          OCR confidence:
          <ConfidenceBar
            value={item.ocr_confidence}
            label={`OCR confidence of document #${item.document_id}`}
          />
        </p>
      ) : null}
      <div className="flex flex-wrap gap-1.5">
        <button type="button" className={ROW_BUTTON} onClick={() => onOpenCase(item)}>
          Open case
        </button>
        <button type="button" className={ROW_BUTTON} onClick={() => onView(item)}>
          View
        </button>
        <button
          type="button"
          className={ROW_BUTTON}
          disabled={busy}
          onClick={() => onDecide(item, true)}
        >
          Approve
        </button>
        <button
          type="button"
          className={ROW_BUTTON}
          disabled={busy}
          onClick={() => onDecide(item, false)}
        >
          Reject
        </button>
      </div>
    </li>
  );
});
