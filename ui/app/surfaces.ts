import { lazy } from "react";

/** Each surface is its own code unit, loaded on first use. */
export const PortfolioView = lazy(() =>
  import("../cases/portfolio").then((m) => ({ default: m.PortfolioView })),
);
export const CaseWorkspaceView = lazy(() =>
  import("../cases/workspace").then((m) => ({ default: m.CaseWorkspaceView })),
);
export const ChatView = lazy(() => import("../chat").then((m) => ({ default: m.ChatView })));
export const PipelineView = lazy(() =>
  import("../pipeline").then((m) => ({ default: m.PipelineView })),
);
export const ReportsView = lazy(() =>
  import("../reports").then((m) => ({ default: m.ReportsView })),
);
export const SettingsView = lazy(() =>
  import("../admin").then((m) => ({ default: m.SettingsView })),
);
export const AdminView = lazy(() => import("../admin").then((m) => ({ default: m.AdminView })));
