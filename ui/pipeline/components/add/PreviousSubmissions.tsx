import { submissionSizeText } from "@/core/format/sizeText";
import type { Submission } from "../../api/submissions";
import { submissionStatus } from "../../utils/submissions";
import { TONE_TEXT } from "./tones";

const DATE = new Intl.DateTimeFormat("en-US");
function dateText(value: string | null | undefined): string {
  const ms = value ? Date.parse(value) : Number.NaN;
  return Number.isNaN(ms) ? "" : DATE.format(ms);
}

/** The organisation's earlier submissions, in the order the service lists them. */
export function PreviousSubmissions({ submissions }: { submissions: readonly Submission[] }) {
  if (submissions.length === 0) return null;
  return (
    <table className="w-full text-left text-sm">
      <thead className="text-xs text-ink-500">
        <tr>
          <th className="py-1 pr-3 font-medium">Submission</th>
          <th className="py-1 pr-3 text-right font-medium">Files</th>
          <th className="py-1 pr-3 text-right font-medium">Size</th>
          <th className="py-1 font-medium">Status</th>
        </tr>
      </thead>
      <tbody>
        {submissions.map((row) => {
          const status = submissionStatus(row.status);
          return (
            <tr key={row.id} className="border-t border-hairline-pane">
              <td className="py-1.5 pr-3">
                <span className="text-ink-900">{row.case_caption || "Untitled case"}</span>{" "}
                <span className="text-xs text-ink-500">{dateText(row.created_at)}</span>
              </td>
              <td className="py-1.5 pr-3 text-right text-ink-700 tabular-nums">
                {row.file_count ?? "—"}
              </td>
              <td className="py-1.5 pr-3 text-right whitespace-nowrap text-ink-700 tabular-nums">
                {submissionSizeText(row.total_bytes)}
              </td>
              <td className={`py-1.5 ${TONE_TEXT[status.tone]}`}>
                {status.label}
                {row.status === "rejected" && row.reject_reason ? (
                  <span className="text-xs text-ink-600"> — {row.reject_reason}</span>
                ) : null}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
