import postcss, { type AtRule, type Node, type Rule } from "postcss";

/** Splits a value at its top-level spaces: `var(--a) calc(1px * 2)` → two parts. */
function parts(value: string): string[] {
  const out: string[] = [];
  let depth = 0;
  let cur = "";
  for (const ch of value.trim()) {
    if (ch === "(") depth += 1;
    if (ch === ")") depth -= 1;
    if (/\s/.test(ch) && depth === 0) {
      if (cur) out.push(cur);
      cur = "";
    } else cur += ch;
  }
  if (cur) out.push(cur);
  return out;
}

/** The `transform` function list that draws `prop: value`; undefined when there is none. */
export function asTransform(prop: string, value: string): string | undefined {
  const p = parts(value);
  if (p.length === 1 && p[0] === "none") return "none";
  if (prop === "translate" && p.length <= 3) {
    return `${p.length === 3 ? "translate3d" : "translate"}(${p.join(", ")})`;
  }
  if (prop === "scale" && p.length <= 3) {
    return `${p.length === 3 ? "scale3d" : "scale"}(${p.join(", ")})`;
  }
  if (prop === "rotate") {
    if (p.length === 1) return `rotate(${p[0]})`;
    const axis = p.length === 2 ? { x: "rotateX", y: "rotateY", z: "rotateZ" }[p[0]] : undefined;
    if (axis) return `${axis}(${p[1]})`;
    if (p.length === 4) return `rotate3d(${p.join(", ")})`;
  }
  return undefined;
}

/** Minified layout for the rules written here. */
const TIGHT = { before: "", between: "", after: "" };

const PROPS = new Set(["translate", "rotate", "scale"]);

function insideSupports(node: Node): boolean {
  for (let p: Node | undefined = node; p; p = p.parent as Node | undefined) {
    if (p.type === "atrule" && (p as AtRule).name === "supports") return true;
  }
  return false;
}

/**
 * Gives the individual transform properties (`translate`, `rotate`, `scale`, Chromium 104+) a
 * `transform` the desktop web view (Chromium 102) draws: each such declaration moves into
 * `@supports (translate: 0)` for newer engines, followed by the same rule writing the equivalent
 * `transform` under `@supports not (translate: 0)`.
 *
 * In the old engine each of these utilities sets the whole `transform`, so an element that
 * combines two of them (or one with a `transform` utility) keeps only the last; the interface
 * uses them one at a time (a centring shift, a disclosure chevron's turn).
 */
export function individualTransformFallbacks(css: string): string {
  const root = postcss.parse(css);
  const rules: Rule[] = [];
  root.walkRules((rule) => {
    if (!insideSupports(rule) && rule.some((d) => d.type === "decl" && PROPS.has(d.prop))) {
      rules.push(rule);
    }
  });
  for (const rule of rules) {
    const modern = postcss.rule({ selector: rule.selector, raws: TIGHT });
    const old = postcss.rule({ selector: rule.selector, raws: TIGHT });
    rule.each((d) => {
      if (d.type !== "decl" || !PROPS.has(d.prop)) return;
      const transform = asTransform(d.prop, d.value);
      if (transform === undefined) {
        throw new Error(`no transform draws "${d.prop}: ${d.value}" in ${rule.selector}`);
      }
      modern.append(d.clone({ raws: { before: "", between: ":" } }));
      old.append(
        postcss.decl({ prop: "transform", value: transform, raws: { before: "", between: ":" } }),
      );
    });
    rule.each((d) => {
      if (d.type === "decl" && PROPS.has(d.prop)) d.remove();
    });
    const guard = (params: string, body: Rule) =>
      postcss.atRule({ name: "supports", params, raws: { ...TIGHT, afterName: " " } }).append(body);
    rule.after(guard("not (translate:0)", old));
    rule.after(guard("(translate:0)", modern));
    if (rule.nodes.length === 0) rule.remove();
  }
  return root.toString();
}
