import { setupServer } from "msw/node";

/** The msw server shared by tests; each test file adds its own handlers. */
export const server = setupServer();
