import { useEffect, useRef, useState } from "react";
import { Link, useLocation } from "react-router";
import { useIdentity } from "@/core/identity/identityContext";
import { UserAvatar } from "@/core/palette/UserAvatar";
import { roleBadge, settingsLabel } from "@/core/roles";
import type { MeRecord } from "@/core/session/me";
import { signOut } from "@/core/session/signOut";
import { displayEmailOf, displayNameOf } from "./displayIdentity";

/** Desktop account menu: identity, settings and administration links, sign-out. */
export function AccountMenu({ me }: { me: MeRecord | null }) {
  const identity = useIdentity();
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const location = useLocation();
  const name = displayNameOf(me, identity.user);
  const email = displayEmailOf(me, identity.user);

  useEffect(() => setOpen(false), [location.key]);

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      if (root.current && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("mousedown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);

  const item = "block w-full rounded-md px-3 py-2 text-left text-sm text-ink-800 hover:bg-bg-hover";
  return (
    <div ref={root} className="relative">
      <button
        type="button"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setOpen((v) => !v)}
        className="flex items-center gap-2 rounded-full py-1 pr-3 pl-1 hover:bg-bg-hover"
      >
        <span className="sr-only">{name ? "Open account menu: " : "Open account menu"}</span>
        <span aria-hidden="true">
          <UserAvatar name={me?.full_name ?? identity.user?.name} email={email} color={me?.color} />
        </span>
        <span className="max-w-[12rem] truncate text-sm font-medium text-ink-800">{name}</span>
      </button>
      {open ? (
        <div
          role="menu"
          className="absolute right-0 z-50 mt-2 w-72 rounded-xl border border-paper-border bg-paper p-2 shadow-lg"
        >
          <div className="px-3 py-2">
            <p className="truncate text-sm font-semibold text-ink-900">{name}</p>
            {email ? <p className="truncate text-xs text-ink-500">{email}</p> : null}
            <span className="mt-2 inline-block rounded-full bg-accent-soft px-2 py-0.5 text-[11px] font-medium text-accent">
              {roleBadge(me?.role)}
            </span>
          </div>
          <Link role="menuitem" to="/settings" className={item}>
            {settingsLabel(me?.role)}
          </Link>
          {me?.role === "admin" ? (
            <Link role="menuitem" to="/admin" className={item}>
              Administration
            </Link>
          ) : null}
          <button
            role="menuitem"
            type="button"
            className={item}
            onClick={() => void signOut(identity.logout)}
          >
            Sign out
          </button>
          <p className="px-3 pt-2 pb-1 text-[11px] text-ink-500">Merid Intelligence · v8.7.0</p>
        </div>
      ) : null}
    </div>
  );
}
