import {
  ChevronDown,
  ChevronRight,
  EyeOff,
  FileStack,
  FolderSearch,
  Gavel,
  PenLine,
  type LucideIcon,
} from "lucide-react";
import type { ReactNode } from "react";
import type { ModuleKey, PracticeModule } from "@/cases/workspace/utils/modules";

const ICONS: Record<ModuleKey, LucideIcon> = {
  investigation: FolderSearch,
  discovery: FileStack,
  motion_practice: Gavel,
  work_product: PenLine,
};

const control =
  "rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-ink-900 disabled:cursor-not-allowed disabled:opacity-50";

/** One practice module: its header with collapse and hide, and its body while open. */
export function ModuleCard({
  module,
  collapsed,
  readOnly,
  controlsDisabled,
  onCollapse,
  onHide,
  children,
}: {
  module: PracticeModule;
  collapsed: boolean;
  readOnly: boolean;
  controlsDisabled: boolean;
  onCollapse: () => void;
  onHide: () => void;
  children: ReactNode;
}) {
  const Icon = ICONS[module.key];
  const verb = collapsed ? "Expand" : "Collapse";
  return (
    <section
      aria-label={module.title}
      className={`rounded-xl border border-paper-border bg-paper p-4 shadow-sm ${module.key === "work_product" ? "xl:col-span-2" : ""}`}
    >
      <header className="flex items-start gap-3">
        <Icon aria-hidden="true" className="mt-0.5 h-5 w-5 shrink-0 text-ink-600" />
        <div className="min-w-0 flex-1">
          <h3 className="font-display text-sm font-semibold tracking-tight text-ink-900">
            {module.title}
          </h3>
          <p className="text-xs text-ink-600">{module.description}</p>
        </div>
        {readOnly ? null : (
          <div className="flex shrink-0 items-center gap-0.5">
            <button
              type="button"
              aria-label={`${verb} ${module.title}`}
              aria-expanded={!collapsed}
              title={verb}
              disabled={controlsDisabled}
              onClick={onCollapse}
              className={control}
            >
              {collapsed ? (
                <ChevronRight aria-hidden="true" className="h-4 w-4" />
              ) : (
                <ChevronDown aria-hidden="true" className="h-4 w-4" />
              )}
            </button>
            <button
              type="button"
              aria-label={`Hide ${module.title}`}
              title="Hide this module (restore from the Hidden row)"
              disabled={controlsDisabled}
              onClick={onHide}
              className={control}
            >
              <EyeOff aria-hidden="true" className="h-4 w-4" />
            </button>
          </div>
        )}
      </header>
      {collapsed ? null : <div className="mt-4">{children}</div>}
    </section>
  );
}
