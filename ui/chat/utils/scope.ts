import type { ScopeMode } from "../stores/chatTypes";

export const surfaceKeyOf = (caseId: number | string | null | undefined) =>
  caseId === undefined || caseId === null || caseId === "" ? "global" : `case:${caseId}`;

/** The panel's scope: the stored choice, else "case" with a case; never an impossible mode. */
export function effectiveScope(
  stored: ScopeMode | undefined,
  hasCase: boolean,
  pinnedCount: number,
): ScopeMode {
  let mode: ScopeMode = stored ?? (hasCase ? "case" : "portfolio");
  if (mode === "docs" && pinnedCount === 0) mode = "case";
  if (mode === "case" && !hasCase) mode = "portfolio";
  return mode;
}

export const threadKeyOf = (mode: ScopeMode, surfaceKey: string) =>
  mode === "portfolio" ? "portfolio" : surfaceKey;

export interface ScopeOption {
  mode: ScopeMode;
  label: string;
  disabled: boolean;
  hint?: string;
}

export function scopeOptions(hasCase: boolean, pinnedCount: number): ScopeOption[] {
  const options: ScopeOption[] = [];
  if (hasCase) {
    options.push({ mode: "case", label: "This case", disabled: false });
    options.push({
      mode: "docs",
      label: pinnedCount > 0 ? `Selected documents (${pinnedCount})` : "Selected documents",
      disabled: pinnedCount === 0,
      hint: pinnedCount === 0 ? "Pin documents from the Documents tab first" : undefined,
    });
  }
  options.push({ mode: "portfolio", label: "Across the portfolio", disabled: false });
  return options;
}

/** The enabled option a key moves to from `current`, wrapping; null for other keys. */
export function moveOption(
  options: readonly ScopeOption[],
  current: ScopeMode,
  key: string,
): ScopeMode | null {
  const enabled = options.filter((o) => !o.disabled).map((o) => o.mode);
  if (enabled.length === 0) return null;
  const at = Math.max(0, enabled.indexOf(current));
  switch (key) {
    case "ArrowRight":
    case "ArrowDown":
      return enabled[(at + 1) % enabled.length];
    case "ArrowLeft":
    case "ArrowUp":
      return enabled[(at - 1 + enabled.length) % enabled.length];
    case "Home":
      return enabled[0];
    case "End":
      return enabled[enabled.length - 1];
    default:
      return null;
  }
}

export function scopeSummary(
  mode: ScopeMode,
  caption: string | null | undefined,
  pinnedCount: number,
): string {
  if (mode === "docs")
    return pinnedCount === 1 ? "1 selected document" : `${pinnedCount} selected documents`;
  if (mode === "portfolio") return "Across the portfolio";
  return caption ? `This case: ${caption}` : "This case";
}
