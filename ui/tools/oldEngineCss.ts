import postcss, { type AtRule, type Declaration, type Node } from "postcss";
import { fallbackBefore, hasFadedColour, isColorMixGuard, solidForm } from "./fadedColourFallbacks";

/**
 * What the desktop web view (Qt 6.4 WebEngine, Chromium 102) cannot draw, or in one case cannot
 * load, and the first Chromium that can. A construct inside `@supports` naming it (not negated)
 * is guarded: the old engine skips it and keeps what came before.
 */
const UNSUPPORTED: {
  what: string;
  since: number;
  /** Selectors, at-rule names with their conditions, or declarations ("prop:value"). */
  in: "selector" | "atrule" | "decl";
  test: RegExp;
  /** Texts of which one, in an enclosing `@supports` condition, guards the construct. */
  guards?: string[];
}[] = [
  {
    what: "cascade layer (the page stops finishing reloads)",
    since: 0,
    in: "atrule",
    test: /^@layer\b/,
  },
  { what: "container query", since: 105, in: "atrule", test: /^@container\b/ },
  { what: "@scope", since: 118, in: "atrule", test: /^@scope\b/ },
  { what: "@starting-style", since: 117, in: "atrule", test: /^@starting-style\b/ },
  { what: "media range syntax", since: 104, in: "atrule", test: /^@media\b.*[<>]/ },
  { what: "nesting selector &", since: 112, in: "selector", test: /(^|[^\\])&/ },
  { what: ":has()", since: 105, in: "selector", test: /:has\(/ },
  {
    what: "color-mix()",
    since: 111,
    in: "decl",
    test: /color-mix\(/,
    guards: ["color-mix("],
  },
  {
    what: "relative colour syntax",
    since: 119,
    in: "decl",
    test: /\b(rgba?|hsla?|hwb|lab|lch|oklab|oklch|color)\(\s*from\s/,
  },
  {
    what: "lab/lch/oklab/oklch/color() colour",
    since: 111,
    in: "decl",
    test: /:.*\b(lab|lch|oklab|oklch|color)\(/,
    guards: ["lab(", "lch(", "oklab(", "oklch(", "color("],
  },
  { what: "light-dark()", since: 123, in: "decl", test: /\blight-dark\(/ },
  {
    what: "individual transform property",
    since: 104,
    in: "decl",
    test: /^(translate|rotate|scale):/,
    guards: ["translate", "rotate", "scale"],
  },
  {
    what: "dynamic/small/large viewport unit",
    since: 108,
    in: "decl",
    test: /:.*\b[\d.]+(dvh|svh|lvh|dvw|svw|lvw)\b/,
    guards: ["dvh", "svh", "lvh", "dvw", "svw", "lvw"],
  },
];

function guardedBy(node: Node, guards: string[] | undefined): boolean {
  if (!guards) return false;
  for (let p = node.parent as Node | undefined; p; p = p.parent as Node | undefined) {
    if (p.type !== "atrule" || (p as AtRule).name !== "supports") continue;
    const params = (p as AtRule).params;
    if (!/^\s*not\b/.test(params) && guards.some((g) => params.includes(g))) return true;
  }
  return false;
}

function where(node: Node): string {
  for (let p: Node | undefined = node; p; p = p.parent as Node | undefined) {
    if (p.type === "rule") return (p as unknown as { selector: string }).selector;
  }
  return node.type === "atrule" ? `@${(node as AtRule).name} ${(node as AtRule).params}` : "";
}

/**
 * The constructs in a built stylesheet that Chromium 102 cannot draw, one line each; empty when
 * the desktop window draws the stylesheet as newer engines do. Besides the table above: a colour
 * faded with `color-mix()` whose fallback (what the old engine keeps) is missing or draws the
 * colour solid.
 */
export function oldEngineProblems(css: string): string[] {
  const root = postcss.parse(css);
  const problems: string[] = [];
  const report = (what: string, since: number, node: Node, text: string) => {
    const engine = since > 0 ? ` (Chromium ${since}+)` : "";
    problems.push(`${what}${engine}: ${where(node) || text}`.slice(0, 240));
  };
  root.walk((node) => {
    let text: string;
    if (node.type === "atrule") text = `@${node.name} ${node.params}`;
    else if (node.type === "rule") text = node.selector;
    else if (node.type === "decl") text = `${node.prop}:${node.value}`;
    else return;
    const kind = node.type === "rule" ? "selector" : node.type;
    for (const c of UNSUPPORTED) {
      if (c.in === kind && c.test.test(text) && !guardedBy(node, c.guards)) {
        report(c.what, c.since, node, text);
      }
    }
    if (node.type === "rule" && node.parent?.type === "rule") {
      report("nested style rule", 112, node, text);
    }
    if (node.type === "decl") checkFade(node);
  });

  function checkFade(decl: Declaration) {
    if (!hasFadedColour(decl.value) || decl.parent?.type !== "rule") return;
    const rule = decl.parent;
    const guard = rule.parent;
    if (!isColorMixGuard(guard)) return;
    for (const selector of rule.selectors) {
      const fallback = fallbackBefore(guard, selector, decl.prop);
      const solid = solidForm(decl.value).replace(/\s+/g, "");
      if (fallback === undefined || fallback.includes("color-mix(")) {
        report("faded colour without a fallback", 111, decl, selector);
      } else if (fallback.replace(/\s+/g, "") === solid) {
        report("faded colour whose fallback is drawn solid", 111, decl, selector);
      }
    }
  }
  return problems;
}
