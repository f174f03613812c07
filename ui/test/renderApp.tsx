import { QueryClient } from "@tanstack/react-query";
import { render } from "@testing-library/react";
import type { ReactNode } from "react";
import { MemoryRouter, useLocation } from "react-router";
import { App } from "../app/App";
import {
  DISABLED_IDENTITY,
  IdentityContext,
  type Identity,
} from "../core/identity/identityContext";

/** Shows the router's current path and query for assertions. */
export function LocationProbe() {
  const location = useLocation();
  return <output data-testid="location">{`${location.pathname}${location.search}`}</output>;
}

/**
 * Renders the whole application root at `path`, with the identity provider replaced by `identity`
 * (by default: not configured).
 */
export function renderApp(path: string, identity: Partial<Identity> = {}) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const value: Identity = { ...DISABLED_IDENTITY, ...identity };
  const Router = ({ children }: { children: ReactNode }) => (
    <MemoryRouter initialEntries={[path]}>
      <IdentityContext.Provider value={value}>
        {children}
        <LocationProbe />
      </IdentityContext.Provider>
    </MemoryRouter>
  );
  return render(<App client={client} router={Router} />);
}
