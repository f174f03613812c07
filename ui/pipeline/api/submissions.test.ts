import { http, HttpResponse } from "msw";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { ApiError } from "@/core/api/ApiError";
import { installAuthFetch } from "@/core/session/authFetch";
import { saveSession } from "@/core/session/sessionStore";
import { storedSession } from "@/test/backend";
import { server } from "@/test/server";
import {
  createSubmission,
  listOwnSubmissions,
  manifestOf,
  submitSubmission,
  uploadSubmissionFile,
} from "./submissions";

beforeAll(() => {
  server.listen({ onUnhandledRequest: "error" });
  installAuthFetch();
});
let session: ReturnType<typeof storedSession>;
beforeEach(() => {
  session = storedSession();
  saveSession(session);
});
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const file = () => new File(["%PDF-1.7 body"], "EBT.pdf", { type: "application/pdf" });

const operations: [string, "get" | "post", string, () => Promise<unknown>, string][] = [
  [
    "createSubmission",
    "post",
    "*/api/submissions",
    () => createSubmission(null, []),
    "Create submission",
  ],
  [
    "uploadSubmissionFile",
    "post",
    "*/api/submissions/8/files",
    () => uploadSubmissionFile(8, file()),
    "Upload file",
  ],
  [
    "submitSubmission",
    "post",
    "*/api/submissions/8/submit",
    () => submitSubmission(8),
    "Submit case",
  ],
  ["listOwnSubmissions", "get", "*/api/submissions", listOwnSubmissions, "Submissions"],
];

describe("submission operations", () => {
  it.each(operations)(
    "%s fails with the detail, else its label and status",
    async (_name, method, path, call, label) => {
      server.use(
        http[method](path, () =>
          HttpResponse.json({ detail: "Folder quota reached" }, { status: 409 }),
        ),
      );
      await expect(call()).rejects.toMatchObject({ message: "Folder quota reached", status: 409 });
      server.use(http[method](path, () => new HttpResponse("<html>", { status: 502 })));
      const error = await call().catch((e: unknown) => e);
      expect(error).toBeInstanceOf(ApiError);
      expect(error).toMatchObject({ message: `${label} error: 502`, status: 502 });
    },
  );

  it("declares each chosen file in order, with its type or null", async () => {
    let body: unknown = null;
    server.use(
      http.post("*/api/submissions", async ({ request }) => {
        body = await request.json();
        return HttpResponse.json({ id: 3, status: "draft" });
      }),
    );
    const files = [file(), new File(["abc"], "notes", { type: "" })];
    await createSubmission("Diaz v. Harbor Cranes", manifestOf(files));
    expect(body).toEqual({
      case_caption: "Diaz v. Harbor Cranes",
      manifest: [
        { name: "EBT.pdf", size: 13, content_type: "application/pdf" },
        { name: "notes", size: 3, content_type: null },
      ],
    });
  });

  it("sends a file with the bearer token and reports its byte progress", async () => {
    let authorization: string | null = null;
    server.use(
      http.post("*/api/submissions/8/files", ({ request }) => {
        authorization = request.headers.get("Authorization");
        return HttpResponse.json({ ok: true });
      }),
    );
    const seen: number[] = [];
    await uploadSubmissionFile(8, file(), (percent) => seen.push(percent));
    expect(authorization).toBe(`Bearer ${session.access_token}`);
    expect(seen.at(-1)).toBe(100);
  });

  it.each([
    [{ submissions: [{ id: 1 }] }, [{ id: 1 }]],
    [[{ id: 1 }], []],
    [{ submissions: "none" }, []],
  ])("reads the list from %j", async (body, list) => {
    server.use(http.get("*/api/submissions", () => HttpResponse.json(body)));
    expect(await listOwnSubmissions()).toEqual(list);
  });
});
