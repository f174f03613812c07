export interface PaletteColor {
  slug: string;
  name: string;
  hex: string;
}

/** The 30 user colours, in picker order; the slug is what the backend stores. */
export const PALETTE: readonly PaletteColor[] = [
  { slug: "crimson", name: "Crimson", hex: "#B91C1C" },
  { slug: "rust", name: "Rust", hex: "#C2410C" },
  { slug: "copper", name: "Copper", hex: "#9A3412" },
  { slug: "sienna", name: "Sienna", hex: "#7C2D12" },
  { slug: "amber", name: "Amber", hex: "#B45309" },
  { slug: "gold", name: "Gold", hex: "#A16207" },
  { slug: "chocolate", name: "Chocolate", hex: "#78350F" },
  { slug: "olive", name: "Olive", hex: "#4D7C0F" },
  { slug: "green", name: "Green", hex: "#15803D" },
  { slug: "forest", name: "Forest", hex: "#14532D" },
  { slug: "emerald", name: "Emerald", hex: "#047857" },
  { slug: "teal", name: "Teal", hex: "#0F766E" },
  { slug: "cyan", name: "Cyan", hex: "#0E7490" },
  { slug: "sky", name: "Sky", hex: "#0369A1" },
  { slug: "blue", name: "Blue", hex: "#1D4ED8" },
  { slug: "navy", name: "Navy", hex: "#1E3A8A" },
  { slug: "cobalt", name: "Cobalt", hex: "#3730A3" },
  { slug: "indigo", name: "Indigo", hex: "#4338CA" },
  { slug: "violet", name: "Violet", hex: "#6D28D9" },
  { slug: "purple", name: "Purple", hex: "#7E22CE" },
  { slug: "plum", name: "Plum", hex: "#581C87" },
  { slug: "fuchsia", name: "Fuchsia", hex: "#A21CAF" },
  { slug: "magenta", name: "Magenta", hex: "#86198F" },
  { slug: "pink", name: "Pink", hex: "#BE185D" },
  { slug: "rose", name: "Rose", hex: "#BE123C" },
  { slug: "maroon", name: "Maroon", hex: "#881337" },
  { slug: "slate", name: "Slate", hex: "#334155" },
  { slug: "graphite", name: "Graphite", hex: "#3F3F46" },
  { slug: "stone", name: "Stone", hex: "#57534E" },
  { slug: "espresso", name: "Espresso", hex: "#44403C" },
];

export function paletteColor(slug: string | null | undefined): PaletteColor | undefined {
  return slug ? PALETTE.find((color) => color.slug === slug) : undefined;
}

/** Brand initial used when a user has neither a name nor an e-mail address. */
export const BRAND_INITIAL = "M";

/** One or two upper-case letters: first and last word initials, else the first two characters. */
export function initialsOf(name?: string | null, email?: string | null): string {
  const source = (name?.trim() || email?.trim() || BRAND_INITIAL).trim();
  const words = source.split(/\s+/).filter(Boolean);
  const letters =
    words.length > 1
      ? `${Array.from(words[0])[0]}${Array.from(words[words.length - 1])[0]}`
      : Array.from(source).slice(0, 2).join("");
  return letters.toUpperCase();
}
