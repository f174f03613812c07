import { readPrefs } from "./prefs";
import { applyTheme, currentTheme } from "./theme";
import { isThemeId } from "./themes";

/** Adopts the theme of the user's preferences when it differs from the applied one. */
export async function adoptServerTheme(): Promise<void> {
  try {
    const prefs = await readPrefs();
    if (isThemeId(prefs.theme) && prefs.theme !== currentTheme()) applyTheme(prefs.theme);
  } catch {
    // the device theme stays in force
  }
}
