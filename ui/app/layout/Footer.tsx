import { settings } from "@/core/settings";

export function Footer() {
  return (
    <footer className="hidden items-center gap-4 border-t border-hairline-pane px-6 py-3 text-[11px] text-ink-500 md:flex">
      <span className="font-brand text-xs text-ink-700">merid</span>
      <span>{settings.makerLine}</span>
      <span>Patent Pending</span>
      <span className="truncate">{settings.legalNotice}</span>
      <span className="ml-auto rounded-full bg-bg-tint px-2 py-0.5 font-mono text-[10px] text-ink-600">
        v8.7
      </span>
    </footer>
  );
}
