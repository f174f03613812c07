import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { useEffect, type ReactNode } from "react";
import { BrowserRouter } from "react-router";
import { Toaster } from "sonner";
import { Frame } from "./Frame";
import { AuthGate } from "../core/gate/AuthGate";
import { IdentityProvider } from "../core/identity/IdentityProvider";
import { resetMe } from "../core/session/me";
import { hasSession, subscribeSession } from "../core/session/sessionStore";

/**
 * Forgets the previous user's me record and cached server data when the backend session ends
 * without a page change (a failed refresh), so a later sign-in starts clean.
 */
function SessionEndReset({ client }: { client: QueryClient }) {
  useEffect(() => {
    let had = hasSession();
    return subscribeSession(() => {
      const has = hasSession();
      if (had && !has) {
        resetMe();
        client.clear();
      }
      had = has;
    });
  }, [client]);
  return null;
}

/** The application root: query cache, router, identity provider, sign-in gate, frame, toasts. */
export function App({
  client,
  router = BrowserRouter,
}: {
  client: QueryClient;
  router?: (p: { children: ReactNode }) => ReactNode;
}) {
  const Router = router;
  return (
    <QueryClientProvider client={client}>
      <SessionEndReset client={client} />
      <Router>
        <IdentityProvider>
          <AuthGate>
            <Frame />
          </AuthGate>
          <Toaster position="top-right" richColors />
        </IdentityProvider>
      </Router>
    </QueryClientProvider>
  );
}
