import { readPrefs, writePrefs, type Prefs } from "./prefs";
import { applyTheme, currentTheme } from "./theme";
import { isThemeId, type ThemeId } from "./themes";

let latestChoice = 0;
let queue: Promise<void> = Promise.resolve();

async function persist(choice: number, id: ThemeId): Promise<void> {
  if (choice !== latestChoice) return;
  const prefs: Prefs | null = await readPrefs().catch(() => null);
  // A write replaces the whole record: without the stored preferences in hand it would erase
  // the others (the case page's module layout), so an unreadable record is left as it is.
  if (prefs === null || choice !== latestChoice) return;
  await writePrefs({ ...prefs, theme: id });
}

/**
 * Applies a theme at once and saves it to the preferences through a serial queue; a step whose
 * choice was superseded before it writes is skipped, so only the last choice is written. When
 * the stored preferences cannot be read, the theme is applied on this device only.
 * Resolves when this choice's step has run.
 */
export function chooseTheme(id: ThemeId, shown: ThemeId = currentTheme()): Promise<void> {
  if (!isThemeId(id) || id === shown) return Promise.resolve();
  applyTheme(id);
  const choice = ++latestChoice;
  queue = queue.then(() => persist(choice, id)).catch(() => {});
  return queue;
}
