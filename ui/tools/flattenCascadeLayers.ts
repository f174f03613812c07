/**
 * Removes cascade layers from a stylesheet: `@layer a, b;` statements are dropped and every
 * `@layer name { … }` block is replaced by its contents, in place.
 *
 * Why: the desktop web view (Chromium 102) stops finishing a reload or navigation of a page whose
 * stylesheet combines cascade layers with media queries — the renderer stays busy and the new
 * document never completes. Unwrapping keeps the cascade: the utility framework emits its layers
 * already in precedence order (properties, theme, base, components, utilities) ahead of the
 * unlayered rules, so source order picks the same winners, except where an unlayered rule used
 * to beat a more specific layered one — which our stylesheet does not rely on.
 */
export function flattenCascadeLayers(css: string): string {
  let out = "";
  // One entry per open brace: true when it opened a layer block whose braces are dropped.
  const opened: boolean[] = [];
  let i = 0;
  while (i < css.length) {
    const ch = css[i];
    if (ch === '"' || ch === "'") {
      let j = i + 1;
      while (j < css.length && css[j] !== ch) j += css[j] === "\\" ? 2 : 1;
      out += css.slice(i, j + 1);
      i = j + 1;
      continue;
    }
    if (css.startsWith("/*", i)) {
      const end = css.indexOf("*/", i + 2);
      const j = end < 0 ? css.length : end + 2;
      out += css.slice(i, j);
      i = j;
      continue;
    }
    if (css.startsWith("@layer", i) && /[\s{;]/.test(css[i + 6] ?? "")) {
      let j = i + 6;
      while (j < css.length && css[j] !== "{" && css[j] !== ";") j += 1;
      if (css[j] === "{") opened.push(true);
      i = j + 1;
      continue;
    }
    if (ch === "{") opened.push(false);
    if (ch === "}" && opened.pop() === true) {
      i += 1;
      continue;
    }
    out += ch;
    i += 1;
  }
  return out;
}
