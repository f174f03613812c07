import type { IdentityUser } from "@/core/identity/identityContext";
import { paletteColor } from "@/core/palette/palette";
import { roleBadge } from "@/core/roles";
import type { MeRecord } from "@/core/session/me";

/** Roles that see Appearance and Chat Model Keys, once the me record has loaded. */
export const isEntitled = (me: MeRecord | null) =>
  me?.role === "admin" || me?.role === "attorney" || me?.role === "cfo";

export function displayName(me: MeRecord | null, profile: IdentityUser | undefined): string {
  return me?.full_name || profile?.name || profile?.nickname || "Merid user";
}

export function displayEmail(me: MeRecord | null, profile: IdentityUser | undefined): string {
  return me?.email || profile?.email || "";
}

/** The three account tiles, label and value, in display order. */
export function accountTiles(
  me: MeRecord | null,
  subject: string | undefined,
): [label: string, value: string][] {
  const security =
    me?.google_login && me.password_login
      ? "Google + Merid password"
      : me?.google_login
        ? "Google via Auth0"
        : "Merid password";
  return [
    ["Access level", roleBadge(me?.role)],
    ["Authentication", subject?.startsWith("google-oauth2|") ? "Google" : "Email & password"],
    ["Account security", security],
  ];
}

/** The line above the swatches: the chosen colour's name, or an invitation to pick one. */
export function colorSentence(slug: string | null): string {
  const color = paletteColor(slug);
  const lead = "Everything you add to a case file is signed in your color";
  return color ? `${lead} — ${color.name}.` : `${lead}. Pick one below.`;
}

/** Choosing the chosen swatch again clears the colour. */
export const nextColor = (current: string | null, picked: string) =>
  current === picked ? null : picked;

export type DesktopPlatform = "mac" | "windows";

/** The platform whose installer is emphasised: Windows when the user agent names it. */
export const platformOf = (userAgent: string): DesktopPlatform =>
  userAgent.toLowerCase().includes("win") ? "windows" : "mac";
