import { onlineManager } from "@tanstack/react-query";
import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import { saveSession } from "@/core/session/sessionStore";
import { assignmentsQuery } from "./assignments";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => {
  server.resetHandlers();
  onlineManager.setOnline(true);
});
afterAll(() => server.close());

const read = () => {
  const queryFn = assignmentsQuery(12).queryFn as () => Promise<unknown>;
  return queryFn();
};

describe("assignmentsQuery", () => {
  it.each([
    [
      "a list",
      () => HttpResponse.json([{ user_id: 17, role: "lead" }]),
      [{ user_id: 17, role: "lead" }],
    ],
    [
      "a refusal, as no one assigned",
      () => HttpResponse.json({ detail: "x" }, { status: 500 }),
      [],
    ],
    ["a network failure online, as no one assigned", () => HttpResponse.error(), []],
  ])("reads %s", async (_name, reply, expected) => {
    server.use(http.get("*/api/cases/12/assignments", reply));
    await expect(read()).resolves.toEqual(expected);
  });

  it("keeps a failure of a device gone offline a failure, never an empty list", async () => {
    server.use(
      http.get("*/api/cases/12/assignments", () => {
        onlineManager.setOnline(false);
        return HttpResponse.error();
      }),
    );
    await expect(read()).rejects.toThrow();
  });
});
