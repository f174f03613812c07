import { toast } from "sonner";
import { settings } from "@/core/settings";
import { platformOf, type DesktopPlatform } from "@/admin/utils/account";
import { Section } from "../console/Section";

const FEATURES: readonly [title: string, text: string][] = [
  [
    "Direct Local File Access",
    "Select files directly from your local hard drive, USB drives, or mapped enterprise network locations without web browser limitations.",
  ],
  [
    "OneDrive & SharePoint Integration",
    "Connect synced local folder paths for auto-ingestion. Files dropped into your local case folders automatically stream to Merid.",
  ],
  [
    "Dedicated Secure Storage",
    "Native application sandbox enforces end-to-end encrypted file streaming directly to your private enterprise Merid instance.",
  ],
];

export interface InstallerLinks {
  mac: string;
  windows: string;
}

const CONFIGURED: InstallerLinks = {
  mac: settings.desktopInstallerMacUrl,
  windows: settings.desktopInstallerWindowsUrl,
};

const BUTTONS: readonly [DesktopPlatform, label: string, kind: string, name: string][] = [
  ["mac", "Download for Mac", "(.dmg)", "MACOS"],
  ["windows", "Download for PC", "(.exe)", "WINDOWS"],
];

/**
 * The native desktop application. A button downloads its platform's configured installer; a
 * platform without one keeps its button disabled, so no download is announced that never starts.
 */
export function DesktopOffer({
  installers = CONFIGURED,
  userAgent = navigator.userAgent,
}: {
  installers?: InstallerLinks;
  userAgent?: string;
}) {
  const preferred = platformOf(userAgent);
  return (
    <Section title="Merid Intelligence for Desktop (Mac & PC)">
      <div className="flex flex-wrap gap-2 text-xs font-medium">
        <span className="rounded-full bg-accent-soft px-2 py-0.5 text-ink-800">
          Native Desktop App
        </span>
        <span className="rounded-full bg-bg-muted px-2 py-0.5 text-ink-700">
          v8.7 Desktop Edition
        </span>
      </div>
      <p className="text-sm text-ink-700">
        Install the native Merid app on your computer for full, instant access to local drives,
        watched folders, and secure desktop ingestion.
      </p>
      <div className="flex flex-wrap gap-2">
        {BUTTONS.map(([platform, label, kind, name]) => {
          const href = installers[platform];
          const emphasis =
            platform === preferred
              ? "bg-ink-900 text-ink-fill-foreground hover:opacity-90"
              : "border border-paper-border-strong text-ink-800 hover:bg-bg-hover";
          const className = `inline-flex items-center gap-1.5 rounded-md px-3 py-1.5 text-sm font-medium ${emphasis}`;
          const content = (
            <>
              {label} <span className="text-xs opacity-80">{kind}</span>
            </>
          );
          return href ? (
            <a
              key={platform}
              href={href}
              download
              className={className}
              onClick={() =>
                toast.info(`Preparing Merid Desktop Installer for ${name}…`, {
                  description: "The native application bundle (.dmg / .exe) is downloading.",
                })
              }
            >
              {content}
            </a>
          ) : (
            <button key={platform} type="button" disabled className={`${className} opacity-50`}>
              {content}
            </button>
          );
        })}
      </div>
      <ul className="grid gap-3 sm:grid-cols-3">
        {FEATURES.map(([title, text]) => (
          <li key={title} className="rounded-lg bg-bg px-3 py-2">
            <p className="text-sm font-semibold text-ink-900">{title}</p>
            <p className="text-xs text-ink-600">{text}</p>
          </li>
        ))}
      </ul>
    </Section>
  );
}
