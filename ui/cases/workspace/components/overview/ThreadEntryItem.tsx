import {
  AlertTriangle,
  CheckCircle2,
  Copy,
  FileText,
  Link2,
  Newspaper,
  ShieldQuestion,
  Workflow,
  XCircle,
  type LucideIcon,
} from "lucide-react";
import { UserAvatar } from "@/core/palette/UserAvatar";
import { isThreadMessage, type MessageAttachment, type ThreadEntry } from "@/chat";
import { attachmentLabel, threadTime } from "@/cases/workspace/utils/thread";

const ATTACHMENT_ICONS: Record<string, LucideIcon> = {
  processed: CheckCircle2,
  duplicate: Copy,
  rejected: XCircle,
  referenced: Link2,
  superseded: AlertTriangle,
  removed: XCircle,
  unverified: ShieldQuestion,
};

const EVENT_ICONS: Record<string, LucideIcon> = {
  document_ingested: FileText,
  briefing_generated: Newspaper,
  workflow_completed: Workflow,
};

function AttachmentChip({ attachment }: { attachment: MessageAttachment }) {
  const status = attachment.status ?? "failed";
  const Icon = ATTACHMENT_ICONS[status] ?? AlertTriangle;
  const label = attachmentLabel(attachment.status, attachment.error);
  return (
    <li
      title={attachment.error || attachment.filename || undefined}
      className={`inline-flex items-center gap-1 rounded-md bg-bg-hover px-1.5 py-0.5 text-[11px] text-ink-700 ${
        status === "removed" ? "line-through" : ""
      }`}
    >
      <Icon aria-hidden="true" className="h-3 w-3" />
      <span className="[overflow-wrap:anywhere]">{attachment.filename}</span>
      <span className="text-ink-500">{`· ${label}`}</span>
    </li>
  );
}

/** A message of the case team or an activity event of the case. */
export function ThreadEntryItem({ entry }: { entry: ThreadEntry }) {
  if (!isThreadMessage(entry)) {
    const Icon = EVENT_ICONS[entry.event_type ?? ""] ?? FileText;
    return (
      <li className="flex items-start gap-2 py-1.5 text-xs text-ink-600">
        <Icon aria-hidden="true" className="mt-0.5 h-3.5 w-3.5 shrink-0 text-ink-500" />
        <span className="min-w-0 flex-1 [overflow-wrap:anywhere]">{entry.label}</span>
        <time className="shrink-0 text-ink-500">{threadTime(entry.at)}</time>
      </li>
    );
  }
  const author = entry.author ?? {};
  const attachments = Array.isArray(entry.attachments) ? entry.attachments : [];
  return (
    <li className="flex gap-2 py-2">
      <UserAvatar name={author.name} email={author.email} color={author.color} size="sm" />
      <div className="min-w-0 flex-1">
        <div className="flex flex-wrap items-baseline gap-x-2 text-xs">
          <span className="font-semibold text-ink-900">{author.name || "Unknown"}</span>
          <time className="text-ink-500">{threadTime(entry.at)}</time>
          {entry.source === "email" ? <span className="text-ink-500">via email</span> : null}
        </div>
        <p className="mt-0.5 whitespace-pre-wrap text-sm text-ink-800 [overflow-wrap:anywhere]">
          {entry.body}
        </p>
        {attachments.length > 0 ? (
          <ul className="mt-1 flex flex-wrap gap-1">
            {attachments.map((a, i) => (
              <AttachmentChip key={i} attachment={a} />
            ))}
          </ul>
        ) : null}
      </div>
    </li>
  );
}
