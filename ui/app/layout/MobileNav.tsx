import { Link } from "react-router";
import { useIdentity } from "@/core/identity/identityContext";
import { UserAvatar } from "@/core/palette/UserAvatar";
import { settingsLabel, type NavItem } from "@/core/roles";
import type { MeRecord } from "@/core/session/me";
import { signOut } from "@/core/session/signOut";
import { displayEmailOf, displayNameOf } from "./displayIdentity";

/**
 * Narrow-screen navigation panel: the role's items, then the account block when signed in. It is
 * fixed just below the header, so it opens in view however far the page is scrolled.
 */
export function MobileNav({
  items,
  me,
  signedIn,
}: {
  items: NavItem[];
  me: MeRecord | null;
  signedIn: boolean;
}) {
  const identity = useIdentity();
  const link = "block rounded-md px-3 py-2 text-sm text-ink-800 hover:bg-bg-hover";
  return (
    <nav
      aria-label="Mobile"
      className="fixed inset-x-0 top-14 z-40 max-h-below-header overflow-y-auto border-b border-hairline-pane bg-paper px-4 py-3 shadow-md md:hidden"
    >
      {items.map((item) => (
        <Link key={item.to} to={item.to} className={link}>
          {item.label}
        </Link>
      ))}
      {signedIn ? (
        <div className="mt-3 border-t border-hairline-row pt-3">
          <div className="flex items-center gap-3 px-3 py-2">
            <UserAvatar
              name={me?.full_name ?? identity.user?.name}
              email={displayEmailOf(me, identity.user)}
              color={me?.color}
              size="md"
            />
            <div className="min-w-0">
              <p className="truncate text-sm font-semibold text-ink-900">
                {displayNameOf(me, identity.user)}
              </p>
              <p className="truncate text-xs text-ink-500">{displayEmailOf(me, identity.user)}</p>
            </div>
          </div>
          <Link to="/settings" className={link}>
            {settingsLabel(me?.role)}
          </Link>
          {me?.role === "admin" ? (
            <Link to="/admin" className={link}>
              Administration
            </Link>
          ) : null}
          <button
            type="button"
            className={`${link} w-full text-left`}
            onClick={() => void signOut(identity.logout)}
          >
            Sign out
          </button>
        </div>
      ) : null}
    </nav>
  );
}
