import { Suspense, type ComponentType, type ReactNode } from "react";
import { Route, Routes, useLocation } from "react-router";
import { ROLE_GROUPS, type Role } from "../core/roles";
import { ErrorBoundary } from "../core/frame/ErrorBoundary";
import { AdminGuard, LandingRedirect, RoleGuard } from "../core/frame/guards";
import { Layout } from "./layout/Layout";
import { FullLoading } from "../core/frame/loading";
import { NotFoundPage } from "./NotFoundPage";
import * as surfaces from "./surfaces";

/** A lazily loaded surface in its own error boundary, whose failure ends when the path changes. */
function Surface({ view: View }: { view: ComponentType }) {
  const { pathname } = useLocation();
  return (
    <ErrorBoundary resetKey={pathname}>
      <Suspense fallback={<FullLoading />}>
        <View />
      </Suspense>
    </ErrorBoundary>
  );
}

function guarded(roles: readonly Role[], view: ComponentType): ReactNode {
  return (
    <RoleGuard roles={roles}>
      <Surface view={view} />
    </RoleGuard>
  );
}

/** The client routes: "/login" outside the frame, every other path inside it. */
export function AppRoutes() {
  return (
    <Routes>
      <Route path="/login" element={<LandingRedirect />} />
      <Route path="/" element={<Layout />}>
        <Route index element={<LandingRedirect />} />
        {/* The desktop window opens the entry document by name; it is the root. */}
        <Route path="index.html" element={<LandingRedirect />} />
        <Route path="cases" element={guarded(ROLE_GROUPS.cases, surfaces.PortfolioView)} />
        <Route path="cases/:id" element={guarded(ROLE_GROUPS.cases, surfaces.CaseWorkspaceView)} />
        <Route path="chat" element={guarded(ROLE_GROUPS.work, surfaces.ChatView)} />
        <Route path="chat/:conversationId" element={guarded(ROLE_GROUPS.work, surfaces.ChatView)} />
        <Route path="pipeline" element={guarded(ROLE_GROUPS.work, surfaces.PipelineView)} />
        <Route path="reports" element={guarded(ROLE_GROUPS.reports, surfaces.ReportsView)} />
        <Route path="settings" element={guarded(ROLE_GROUPS.account, surfaces.SettingsView)} />
        <Route
          path="admin"
          element={
            <AdminGuard>
              <Surface view={surfaces.AdminView} />
            </AdminGuard>
          }
        />
        <Route path="*" element={<NotFoundPage />} />
      </Route>
    </Routes>
  );
}
