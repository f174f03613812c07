import { DEFAULT_THEME, THEME_STORAGE_KEY, isThemeId, type ThemeId } from "./themes";

/** Sets `data-theme` and the device copy; anything that is not a theme id is ignored. */
export function applyTheme(id: unknown): void {
  if (!isThemeId(id)) return;
  document.documentElement.setAttribute("data-theme", id);
  try {
    window.localStorage.setItem(THEME_STORAGE_KEY, id);
  } catch {
    // the attribute still holds the choice for this page
  }
}

/** The applied theme: `data-theme` of the root element, else the default. */
export function currentTheme(): ThemeId {
  const value = document.documentElement.getAttribute("data-theme");
  return isThemeId(value) ? value : DEFAULT_THEME;
}

/** Applies the device copy (or the default); run once before the first render. */
export function restoreTheme(): ThemeId {
  let stored: string | null = null;
  try {
    stored = window.localStorage.getItem(THEME_STORAGE_KEY);
  } catch {
    stored = null;
  }
  const id = isThemeId(stored) ? stored : DEFAULT_THEME;
  applyTheme(id);
  return id;
}
