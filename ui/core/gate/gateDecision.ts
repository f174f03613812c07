export type GateView = "setup" | "app" | "checking" | "signin";

export const SETUP_PATH = "/account/setup";

/** What the window shows before the frame: the set-up page, the application, a check, or sign-in. */
export function gateDecision(input: {
  pathname: string;
  hasBackendSession: boolean;
  identityLoading: boolean;
  identityAuthenticated: boolean;
}): GateView {
  if (input.pathname === SETUP_PATH) return "setup";
  if (input.hasBackendSession) return "app";
  if (input.identityLoading) return "checking";
  if (input.identityAuthenticated) return "app";
  return "signin";
}
