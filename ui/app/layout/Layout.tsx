import { Menu, X } from "lucide-react";
import { Suspense, useEffect, useState } from "react";
import { Link, Outlet, useLocation } from "react-router";
import { useIdentity } from "@/core/identity/identityContext";
import { isNavActive, navItemsFor } from "@/core/roles";
import { useMe } from "@/core/session/me";
import { useHasSession } from "@/core/session/sessionStore";
import { AccountMenu } from "./AccountMenu";
import { BrandMark } from "@/core/frame/BrandMark";
import { Footer } from "./Footer";
import { FullLoading } from "@/core/frame/loading";
import { MobileNav } from "./MobileNav";

/** The application frame: header, routed main area, footer. */
export function Layout() {
  const { me } = useMe();
  const identity = useIdentity();
  const backendSession = useHasSession();
  const signedIn = backendSession || identity.isAuthenticated;
  const location = useLocation();
  const [mobileOpen, setMobileOpen] = useState(false);
  const items = navItemsFor(me?.role);

  useEffect(() => setMobileOpen(false), [location.key]);

  return (
    <div className="flex min-h-screen flex-col bg-bg text-ink-900 md:h-full">
      <header className="sticky top-0 z-40 flex h-14 shrink-0 items-center gap-6 border-b border-hairline-pane bg-bg/95 px-4 backdrop-blur md:px-6">
        <BrandMark />
        <nav aria-label="Main" className="hidden items-center gap-1 md:flex">
          {items.map((item) => {
            const active = isNavActive(item.to, location.pathname);
            return (
              <Link
                key={item.to}
                to={item.to}
                aria-current={active ? "page" : undefined}
                className={`rounded-md px-3 py-1.5 text-sm transition-colors ${
                  active
                    ? "bg-bg-tint font-semibold text-ink-900"
                    : "text-ink-600 hover:bg-bg-hover hover:text-ink-900"
                }`}
              >
                {item.label}
              </Link>
            );
          })}
        </nav>
        <div className="ml-auto hidden md:block">{signedIn ? <AccountMenu me={me} /> : null}</div>
        <button
          type="button"
          className="ml-auto rounded-md p-2 text-ink-700 hover:bg-bg-hover md:hidden"
          aria-label={mobileOpen ? "Close menu" : "Open menu"}
          aria-expanded={mobileOpen}
          onClick={() => setMobileOpen((v) => !v)}
        >
          {mobileOpen ? <X className="h-5 w-5" /> : <Menu className="h-5 w-5" />}
        </button>
      </header>
      {mobileOpen ? <MobileNav items={items} me={me} signedIn={signedIn} /> : null}
      {/* From md up the frame is the window's height: a page taller than it scrolls here. */}
      <main className="min-h-0 flex-1 md:overflow-y-auto">
        <Suspense fallback={<FullLoading />}>
          <Outlet />
        </Suspense>
      </main>
      <Footer />
    </div>
  );
}
