import { initialsOf, paletteColor } from "./palette";

export type AvatarSize = "xs" | "sm" | "md" | "lg";

const SIZE_CLASSES: Record<AvatarSize, string> = {
  xs: "h-5 w-5 text-[9px]",
  sm: "h-7 w-7 text-[11px]",
  md: "h-9 w-9 text-sm",
  lg: "h-12 w-12 text-base",
};

/** Circular badge with the user's initials, filled with their palette colour when they have one. */
export function UserAvatar({
  name,
  email,
  color,
  size = "sm",
}: {
  name?: string | null;
  email?: string | null;
  color?: string | null;
  size?: AvatarSize;
}) {
  const swatch = paletteColor(color);
  const base = `inline-flex shrink-0 select-none items-center justify-center rounded-full font-semibold ${SIZE_CLASSES[size]}`;
  const initials = initialsOf(name, email);
  if (swatch) {
    return (
      <span
        className={`${base} text-white`}
        style={{ backgroundColor: swatch.hex }}
        title={`${name?.trim() || email?.trim() || ""} · ${swatch.name}`}
        data-testid="user-avatar"
      >
        {initials}
      </span>
    );
  }
  return (
    <span className={`${base} bg-ink-900 text-ink-fill-foreground`} data-testid="user-avatar">
      {initials}
    </span>
  );
}
