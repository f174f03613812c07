export type ThemeId = "minimal" | "stock" | "dark" | "scotus";

export interface ThemeInfo {
  id: ThemeId;
  label: string;
  description: string;
}

/** The four themes in picker order. */
export const THEMES: readonly ThemeInfo[] = [
  {
    id: "minimal",
    label: "Zen Minimal (Brand Default)",
    description:
      "Frameless canvas without box outlines or dividing hairlines — pure background color tone shifts.",
  },
  {
    id: "stock",
    label: "Merid Light",
    description: "Warm paper-white surfaces, crisp hairlines, and one interaction accent.",
  },
  { id: "dark", label: "Dark (optional)", description: "An optional low-light workspace." },
  {
    id: "scotus",
    label: "Supreme Court",
    description: "Print & manuscript — cream paper, bench navy, Century Schoolbook.",
  },
];

export const DEFAULT_THEME: ThemeId = "minimal";
/** Local-storage key of the device copy of the theme. */
export const THEME_STORAGE_KEY = "tarsel.theme";

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === "string" && THEMES.some((theme) => theme.id === value);
}
