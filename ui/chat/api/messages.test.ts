import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { server } from "@/test/server";
import { ApiError } from "@/core/api/ApiError";
import { fetchCaseThread } from "./caseThread";
import { markCaseThreadRead } from "./markCaseThreadRead";
import { postCaseMessage } from "./postCaseMessage";
import { fetchUnreadCounts, unreadCountOf, unreadCountsQuery } from "./unreadCounts";
import { queryKeys } from "@/core/queryKeys";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

interface Seen {
  method: string;
  url: string;
  body: string;
  credentials: RequestCredentials;
  contentType: string | null;
}

function recordRequests(status = 200, answer = "{}"): Seen[] {
  const seen: Seen[] = [];
  server.use(
    http.all("*/api/*", async ({ request }) => {
      seen.push({
        method: request.method,
        url: new URL(request.url).pathname + new URL(request.url).search,
        body: await request.text(),
        credentials: request.credentials,
        contentType: request.headers.get("Content-Type"),
      });
      return new HttpResponse(answer, { status });
    }),
  );
  return seen;
}

describe("postCaseMessage body", () => {
  it.each([
    ["text only", [], '{"body":"Hi","reply_to_message_id":null}'],
    ["an empty reference list", [null, undefined, []], '{"body":"Hi","reply_to_message_id":null}'],
    [
      "a client key and references",
      [null, "k-1", [4, 9]],
      '{"body":"Hi","reply_to_message_id":null,"client_key":"k-1","document_references":[4,9]}',
    ],
    [
      "references without a key",
      [5, undefined, [4]],
      '{"body":"Hi","reply_to_message_id":5,"document_references":[4]}',
    ],
  ] as const)("with %s sends exactly %s", async (_name, rest, expected) => {
    const seen = recordRequests();
    await postCaseMessage(
      12,
      "Hi",
      ...(rest as unknown as [number | null, string | undefined, number[] | undefined]),
    );
    expect(seen).toEqual([
      {
        method: "POST",
        url: "/api/cases/12/messages",
        body: expected,
        credentials: "include",
        contentType: "application/json",
      },
    ]);
  });
});

const operations = [
  [
    "fetchCaseThread",
    () => fetchCaseThread(12),
    "GET",
    "/api/cases/12/messages?limit=200",
    "Thread",
  ],
  [
    "fetchCaseThread (limit 1)",
    () => fetchCaseThread(12, 1),
    "GET",
    "/api/cases/12/messages?limit=1",
    "Thread",
  ],
  [
    "postCaseMessage",
    () => postCaseMessage(12, "x"),
    "POST",
    "/api/cases/12/messages",
    "Post message",
  ],
  [
    "markCaseThreadRead",
    () => markCaseThreadRead(12),
    "POST",
    "/api/cases/12/messages/read",
    "Mark read",
  ],
  ["fetchUnreadCounts", () => fetchUnreadCounts(), "GET", "/api/messages/unread", "Unread counts"],
] as const;

describe.each(operations)("%s", (_name, call, method, url, label) => {
  it("sends the credentials and returns the decoded body", async () => {
    const seen = recordRequests(200, '{"ok":true}');
    await expect(call()).resolves.toEqual({ ok: true });
    expect(seen).toMatchObject([{ method, url, credentials: "include" }]);
  });

  it.each([
    [503, "", `${label} error: 503`],
    [404, "<html>nope</html>", `${label} error: 404`],
    [403, '{"detail":"Not on this case"}', "Not on this case"],
    [500, '{"detail":""}', `${label} error: 500`],
  ])("a %i with body %j fails with %j and carries the status", async (status, body, message) => {
    recordRequests(status, body);
    const error = await call().catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ message, status });
  });
});

it("a success without a body is not a failure", async () => {
  const seen = recordRequests(204, "");
  await expect(markCaseThreadRead(3)).resolves.toBeNull();
  expect(seen[0].body).toBe("");
});

describe("unread counts", () => {
  it.each([
    [{ counts: { "7": 1 } }, 7, 1],
    [{ counts: { "7": 3 } }, 8, 0],
    [{ counts: {} }, 7, 0],
    [{} as never, 7, 0],
    [undefined, 7, 0],
  ])("%j gives case %i the count %i", (counts, id, expected) => {
    expect(unreadCountOf(counts, id)).toBe(expected);
  });

  it("is cached under messages-unread, fresh a minute, never retried nor refetched on focus", () => {
    expect(unreadCountsQuery()).toMatchObject({
      queryKey: queryKeys.messagesUnread(),
      staleTime: 60_000,
      retry: false,
      refetchOnWindowFocus: false,
    });
  });
});
