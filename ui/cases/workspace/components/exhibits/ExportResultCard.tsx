import { Check, Copy } from "lucide-react";
import { useEffect, useState } from "react";
import type { ExportResult } from "../../api/exhibitExport";
import { readyText } from "../../utils/exportPoll";

const shorten = (url: string) => (url.length > 48 ? `${url.slice(0, 30)}…${url.slice(-12)}` : url);

export function ExportResultCard({ result }: { result: ExportResult }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return;
    const t = setTimeout(() => setCopied(false), 2000);
    return () => clearTimeout(t);
  }, [copied]);
  const count = result.exhibit_count ?? result.exhibits?.length;
  const skipped = result.skipped ?? [];
  const copy = () => {
    navigator.clipboard?.writeText(result.share_url).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  return (
    <div className="space-y-1.5 rounded-md border border-hairline-pane bg-bg p-3 text-xs">
      <p className="font-semibold text-ink-900">{readyText(count)}</p>
      <a
        href={result.download_url}
        target="_blank"
        rel="noreferrer"
        className="inline-block font-medium text-accent hover:underline"
      >
        Download
      </a>
      <div className="flex items-center gap-2">
        <span title={result.share_url} className="truncate font-mono text-ink-700">
          {shorten(result.share_url)}
        </span>
        <button
          type="button"
          onClick={copy}
          aria-label="Copy share link"
          title="Copy share link"
          className="inline-flex h-6 w-6 items-center justify-center rounded hover:bg-bg-hover"
        >
          {copied ? (
            <Check aria-hidden="true" className="h-3.5 w-3.5" />
          ) : (
            <Copy aria-hidden="true" className="h-3.5 w-3.5" />
          )}
        </button>
      </div>
      <p className="text-ink-600">Share link expires in 2 days.</p>
      {skipped.length > 0 ? (
        <div>
          <p className="font-medium text-ink-800">{`Skipped ${skipped.length}:`}</p>
          <ul>
            {skipped.map((s) => (
              <li key={s.document_id} className="text-ink-600">
                {`${s.filename || `Document #${s.document_id}`} — ${s.reason}`}
              </li>
            ))}
          </ul>
        </div>
      ) : null}
    </div>
  );
}
