import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

/** The set-up address of the newest outbox message sent to `email`. */
export function setupLinkFromOutbox(email: string): string | undefined {
  const outbox = join(process.env.MERID_E2E_DATA_DIR ?? "", "outbox");
  let files: string[] = [];
  try {
    files = readdirSync(outbox).sort();
  } catch {
    return undefined;
  }
  for (const file of files.reverse()) {
    const text = readFileSync(join(outbox, file), "utf8");
    if (!text.toLowerCase().includes(email)) continue;
    const match =
      /(?:https?:\/\/[^\s"<>/]+)?\/account\/setup\?token=[^\s"<>]+/.exec(text);
    if (match) return match[0];
  }
  return undefined;
}
