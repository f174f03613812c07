import { submissionSizeText } from "@/core/format/sizeText";
import { useAdminCaseList } from "../../api/adminCases";
import { useAdminSubmissions } from "../../api/submissions";
import { shortMonthDay } from "../../utils/relativeTime";
import { estimateText, flaggedCount, uploadedCount, whenOf } from "../../utils/submissionReview";
import { LoadFailure, Section } from "./Section";
import { SubmissionDecision } from "./SubmissionDecision";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Client-uploaded case folders, approved onto a case or returned with a reason. */
export function SubmissionsSection() {
  const submissions = useAdminSubmissions();
  // Without the case list, only a new case can be the target.
  const cases = useAdminCaseList().data ?? [];
  const rows = submissions.data ?? [];
  const awaiting = rows.filter((s) => s.status === "submitted").length;

  return (
    <Section
      title="Submissions"
      aside={
        submissions.data ? (
          <span className="rounded-full bg-partial/15 px-2 text-xs font-medium text-partial">
            {awaiting}
          </span>
        ) : null
      }
    >
      <p className="text-sm text-ink-600">
        Client-uploaded case folders awaiting review. Approving stages the files on a case and
        starts the processing run; the estimate is arithmetic over the manifest, not a quote.
      </p>
      {submissions.isPending ? (
        <p role="status" className="text-sm text-ink-500">
          Loading submissions…
        </p>
      ) : submissions.isError ? (
        <LoadFailure
          text={`Could not load submissions: ${messageOf(submissions.error)}`}
          onRetry={() => void submissions.refetch()}
        />
      ) : rows.length === 0 ? (
        <p className="text-sm text-ink-600">No submissions yet.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead className="text-xs text-ink-500">
              <tr>
                {["Firm", "Case folder", "Files", "Size", "Estimate", "When", "Decision"].map(
                  (label) => (
                    <th key={label} className="py-1 pr-3 font-medium">
                      {label}
                    </th>
                  ),
                )}
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => {
                const flagged = flaggedCount(row);
                return (
                  <tr key={row.id} className="border-t border-hairline-pane align-top">
                    <td className="py-2 pr-3">
                      <span className="text-ink-900">{row.org_name || "—"}</span>
                      <span className="block text-xs text-ink-500">{row.submitted_by_email}</span>
                    </td>
                    <td className="py-2 pr-3">
                      <span className="text-ink-900">{row.case_caption || "No caption"}</span>
                      {flagged > 0 ? (
                        <span className="block text-xs text-partial">
                          {flagged} {flagged === 1 ? "flagged file" : "flagged files"}
                        </span>
                      ) : null}
                    </td>
                    <td className="py-2 pr-3 text-ink-700">
                      {uploadedCount(row)}/{row.file_count ?? "—"}
                    </td>
                    <td className="py-2 pr-3 whitespace-nowrap text-ink-700">
                      {submissionSizeText(row.total_bytes)}
                    </td>
                    <td className="py-2 pr-3 whitespace-nowrap text-ink-700">
                      {estimateText(row)}
                    </td>
                    <td className="py-2 pr-3 whitespace-nowrap text-ink-700">
                      {shortMonthDay(whenOf(row))}
                    </td>
                    <td className="py-2">
                      <SubmissionDecision submission={row} cases={cases} />
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </Section>
  );
}
