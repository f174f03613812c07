import { expect, type APIRequestContext } from "@playwright/test";
import type { DemoUser } from "./credentials";

/** A fresh access token for the user, signed in through the service's own endpoint. */
export async function tokenFor(
  request: APIRequestContext,
  user: DemoUser,
): Promise<string> {
  const response = await request.post("/api/auth/login", {
    data: { email: user.email, password: user.password },
  });
  expect(response.ok()).toBe(true);
  return ((await response.json()) as { access_token: string }).access_token;
}

/** A service read with a bearer token; fails the test on a non-2xx answer. */
export async function getJson<T>(
  request: APIRequestContext,
  token: string,
  path: string,
): Promise<T> {
  const response = await request.get(path, {
    headers: { Authorization: `Bearer ${token}` },
  });
  expect(response.ok(), `${path}: ${response.status()}`).toBe(true);
  return (await response.json()) as T;
}

/** One MCP `initialize` call to the agent gateway with an agent key as bearer. */
export function initializeGateway(
  request: APIRequestContext,
  key: string,
  client: string,
) {
  return request.post("/mcp", {
    headers: {
      Authorization: `Bearer ${key}`,
      Accept: "application/json, text/event-stream",
      "Content-Type": "application/json",
    },
    data: {
      jsonrpc: "2.0",
      id: 1,
      method: "initialize",
      params: {
        protocolVersion: "2025-06-18",
        capabilities: {},
        clientInfo: { name: client, version: "1" },
      },
    },
  });
}
