import postcss, { type AtRule, type ChildNode, type Container, type Rule } from "postcss";

/** A colour faded by an opacity modifier: `color-mix(in oklab, var(--x) N%, transparent)`. */
const FADED = /color-mix\(\s*in oklab,\s*var\((--[\w-]+)\)\s+([\d.]+)%,\s*transparent\s*\)/g;

/** The guard the utility framework wraps its `color-mix()` declarations in. */
export function isColorMixGuard(node: ChildNode | Container | undefined): node is AtRule {
  return (
    node?.type === "atrule" &&
    (node as AtRule).name === "supports" &&
    !/^\s*not\b/.test((node as AtRule).params) &&
    (node as AtRule).params.includes("color-mix(")
  );
}

/** The value with every faded colour drawn at full strength: what a solid fallback reads. */
export function solidForm(value: string): string {
  return value.replace(FADED, (_m, name: string) => `var(${name})`);
}

const squeeze = (v: string | undefined) => v?.replace(/\s+/g, " ").trim();

export function hasFadedColour(value: string): boolean {
  return new RegExp(FADED.source).test(value);
}

/**
 * The rule before `guard` among its siblings that gives `selector` a value for `prop`, and that
 * value: the declaration an engine without `color-mix()` ends up drawing.
 */
export function fallbackBefore(guard: AtRule, selector: string, prop: string): string | undefined {
  for (let node = guard.prev(); node; node = node.prev()) {
    if (node.type !== "rule" || !node.selectors.includes(selector)) continue;
    let value: string | undefined;
    node.each((d) => {
      if (d.type === "decl" && d.prop === prop) value = d.value;
    });
    if (value !== undefined) return value;
  }
  return undefined;
}

/** `r g b` of a hex or `rgb()` colour without transparency; undefined for anything else. */
export function rgbTriplet(value: string): string | undefined {
  const v = value.trim().toLowerCase();
  let hex = /^#([0-9a-f]{3,8})$/.exec(v)?.[1];
  if (hex) {
    if (hex.length === 3 || hex.length === 4) hex = [...hex].map((c) => c + c).join("");
    if (hex.length === 8 && hex.endsWith("ff")) hex = hex.slice(0, 6);
    if (hex.length !== 6) return undefined;
    return [0, 2, 4].map((i) => parseInt(hex!.slice(i, i + 2), 16)).join(" ");
  }
  const rgb = /^rgba?\(\s*(\d+)[\s,]+(\d+)[\s,]+(\d+)\s*\)$/.exec(v);
  return rgb ? `${rgb[1]} ${rgb[2]} ${rgb[3]}` : undefined;
}

/**
 * Gives every theme-token colour that an opacity modifier fades a fallback the desktop web view
 * (Chromium 102, which has no `color-mix()`) draws as meant.
 *
 * The utility framework writes `bg-partial/10` as a solid `background-color: var(--partial)`
 * followed by the faded `color-mix(in oklab, var(--partial) 10%, transparent)` inside
 * `@supports (color: color-mix(…))`; it cannot work out the faded value of a colour that is a
 * custom property, so the old engine draws the token at full strength. This step declares, next to
 * every declaration of such a token, its channels (`--partial-rgb: 128 89 0`, so each theme keeps
 * its own), and places before each guard a rule that draws the faded colour as
 * `rgb(var(--partial-rgb) / 0.1)` — the same colour and transparency, which every engine reads.
 * Newer engines still take the guarded `color-mix()` that follows.
 *
 * Throws when a faded token is declared somewhere as something other than an opaque hex or `rgb()`
 * colour, since no channels can be written for it.
 */
export function fadedColourFallbacks(css: string): string {
  const root = postcss.parse(css);
  const tokens = new Set<string>();
  const guards: AtRule[] = [];
  root.walkAtRules("supports", (at) => {
    if (isColorMixGuard(at)) guards.push(at);
  });
  for (const guard of guards) {
    const fallbacks: Rule[] = [];
    guard.each((rule) => {
      if (rule.type !== "rule") return;
      const decls: { prop: string; value: string }[] = [];
      rule.each((d) => {
        if (d.type !== "decl" || !hasFadedColour(d.value)) return;
        const solid = rule.selectors.every(
          (s) => squeeze(fallbackBefore(guard, s, d.prop)) === squeeze(solidForm(d.value)),
        );
        if (!solid) return;
        const value = d.value.replace(FADED, (_m, name: string, pct: string) => {
          tokens.add(name);
          return `rgb(var(${name}-rgb) / ${Number((Number(pct) / 100).toFixed(4))})`;
        });
        decls.push({ prop: d.prop, value });
      });
      if (decls.length > 0) {
        const fallback = postcss.rule({
          selector: rule.selector,
          raws: { before: "", between: "", after: "" },
        });
        for (const d of decls)
          fallback.append(postcss.decl({ ...d, raws: { before: "", between: ":" } }));
        fallbacks.push(fallback);
      }
    });
    for (const fallback of fallbacks) guard.before(fallback);
  }
  root.walkDecls((d) => {
    if (!tokens.has(d.prop)) return;
    const rgb = rgbTriplet(d.value);
    if (rgb === undefined) {
      throw new Error(
        `${d.prop} is faded by an opacity modifier but is declared as "${d.value}", ` +
          "which has no fallback for the desktop engine; give it an opaque hex value",
      );
    }
    d.cloneAfter({ prop: `${d.prop}-rgb`, value: rgb });
  });
  return root.toString();
}
