import type { ReactNode } from "react";
import { Navigate } from "react-router";
import { landingRouteFor, readOnlyState, type Role } from "../roles";
import { useMe } from "../session/me";
import { OfflineUnavailable } from "./offline";

const NO_SURFACE = "No authorized application surface is available for this account.";

function LoadingAccess() {
  return (
    <p role="status" className="px-6 py-10 text-sm text-ink-500">
      Loading access…
    </p>
  );
}

function NoSurfaceAlert() {
  return (
    <div role="alert" className="mx-auto max-w-lg px-6 py-16 text-center text-sm text-ink-700">
      {NO_SURFACE}
    </div>
  );
}

/** Shows `children` to the allowed roles; sends everyone else to their landing route. */
export function RoleGuard({ roles, children }: { roles: readonly Role[]; children: ReactNode }) {
  const { me, isLoading, offline } = useMe();
  // Opened offline, the role is unknown: the page shows, read-only, and its own reads say they
  // are unavailable offline. The service decides access once the device is back online.
  if (offline) return <>{children}</>;
  if (isLoading) return <LoadingAccess />;
  const role = me?.role ?? null;
  if (role && roles.includes(role)) return <>{children}</>;
  const landing = landingRouteFor(role);
  return landing ? <Navigate to={landing} replace /> : <NoSurfaceAlert />;
}

/** Sends the user to the landing route of their role. */
export function LandingRedirect() {
  const { me, isLoading, offline } = useMe();
  if (offline) return <OfflineUnavailable className="px-6 py-10" />;
  if (isLoading) return <LoadingAccess />;
  const landing = landingRouteFor(me?.role);
  return landing ? <Navigate to={landing} replace /> : <NoSurfaceAlert />;
}

/** Shows `children` to administrators only; everyone else goes to "/cases". */
export function AdminGuard({ children }: { children: ReactNode }) {
  const { me, isLoading, offline } = useMe();
  if (offline) return <>{children}</>;
  if (isLoading) return null;
  if (me?.role !== "admin") return <Navigate to="/cases" replace />;
  return <>{children}</>;
}

/** Write controls are hidden while this says readOnly. */
export function useReadOnly(): { readOnly: boolean; roleLoading: boolean } {
  const { me, isLoading } = useMe();
  return readOnlyState(me?.role, isLoading);
}
