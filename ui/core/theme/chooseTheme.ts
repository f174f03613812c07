import { readPrefs, writePrefs, type Prefs } from "./prefs";
import { applyTheme, currentTheme } from "./theme";
import { isThemeId, type ThemeId } from "./themes";

let latestChoice = 0;
let queue: Promise<void> = Promise.resolve();

async function persist(choice: number, id: ThemeId): Promise<void> {
  if (choice !== latestChoice) return;
  const prefs: Prefs = await readPrefs().catch(() => ({}));
  if (choice !== latestChoice) return;
  await writePrefs({ ...prefs, theme: id });
}

/**
 * Applies a theme at once and saves it to the preferences through a serial queue; a step whose
 * choice was superseded before it writes is skipped, so only the last choice is written.
 * Resolves when this choice's step has run.
 */
export function chooseTheme(id: ThemeId, shown: ThemeId = currentTheme()): Promise<void> {
  if (!isThemeId(id) || id === shown) return Promise.resolve();
  applyTheme(id);
  const choice = ++latestChoice;
  queue = queue.then(() => persist(choice, id)).catch(() => {});
  return queue;
}
