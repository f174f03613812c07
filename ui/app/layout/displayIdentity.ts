import type { IdentityUser } from "@/core/identity/identityContext";
import type { MeRecord } from "@/core/session/me";

/** Display name: the me record's full name, else the provider user's name or nickname. */
export function displayNameOf(me: MeRecord | null, user: IdentityUser | undefined): string {
  return me?.full_name || user?.name || user?.nickname || "Your account";
}

/** E-mail: the me record's, else the provider user's, else empty. */
export function displayEmailOf(me: MeRecord | null, user: IdentityUser | undefined): string {
  return me?.email || user?.email || "";
}
