import { screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { http, HttpResponse } from "msw";
import { Toaster } from "sonner";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { saveSession } from "@/core/session/sessionStore";
import { meRecord, signedInBackend, storedSession } from "@/test/backend";
import { renderWithQuery } from "@/test/queryClient";
import { server } from "@/test/server";
import { CaseSubmissionPanel } from "./CaseSubmissionPanel";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
beforeEach(() => saveSession(storedSession()));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const previous = [
  {
    id: 3,
    case_caption: "Okafor v. Lindell Steel",
    file_count: 12,
    total_bytes: 5_242_880,
    status: "rejected",
    reject_reason: "Two depositions are unreadable scans",
    created_at: "2026-11-20T15:00:00Z",
  },
  { id: 2, case_caption: null, file_count: 4, total_bytes: 1536, status: "approved" },
];

interface Writes {
  created: unknown[];
  uploaded: string[];
  submitted: number;
  listReads: number;
}

/** A submissions service; `failing` names the files whose upload it refuses. */
function service(failing: ReadonlySet<string>, me = meRecord({ org_id: 4 })) {
  const writes: Writes = { created: [], uploaded: [], submitted: 0, listReads: 0 };
  server.use(
    ...signedInBackend(me),
    http.get("*/api/submissions", () => {
      writes.listReads += 1;
      return HttpResponse.json({ submissions: previous });
    }),
    http.post("*/api/submissions", async ({ request }) => {
      const body = (await request.json()) as { manifest: { name: string }[] };
      writes.created.push(body);
      return HttpResponse.json({
        id: 21,
        status: "draft",
        file_count: body.manifest.length,
        total_bytes: 1536 * body.manifest.length,
        manifest: body.manifest.map((m, i) => ({
          name: m.name,
          flags: i === 0 ? ["empty", "duplicate_name"] : [],
        })),
        cost_estimate: {
          cost_usd_low: 3,
          cost_usd_high: 8,
          duration_minutes: [10, 25],
          disclaimer: "arithmetic over the manifest, not a quote",
        },
      });
    }),
    http.post("*/api/submissions/21/files", async ({ request }) => {
      // The test runtime drops multipart file names: each test file carries its name as content.
      const name = await ((await request.formData()).get("file") as File).text();
      if (failing.has(name)) {
        return HttpResponse.json({ detail: "Storage refused the file" }, { status: 502 });
      }
      writes.uploaded.push(name);
      return HttpResponse.json({ ok: true });
    }),
    http.post("*/api/submissions/21/submit", () => {
      writes.submitted += 1;
      return HttpResponse.json({ id: 21, status: "submitted" });
    }),
  );
  return writes;
}

const files = (n: number) =>
  Array.from({ length: n }, (_, i) => new File([`f${i + 1}.pdf`], `f${i + 1}.pdf`));

const renderPanel = () =>
  renderWithQuery(
    <>
      <CaseSubmissionPanel />
      <Toaster />
    </>,
  );

async function pickFolder(chosen: File[], caption = "") {
  const name = await screen.findByRole("textbox", { name: "Case name" });
  if (caption) await userEvent.type(name, caption);
  await userEvent.upload(await screen.findByLabelText("Case folder"), chosen);
}

describe("CaseSubmissionPanel", () => {
  it("uploads the files that arrive, submits, and says how many were left out", async () => {
    const writes = service(new Set(["f2.pdf", "f5.pdf", "f9.pdf"]));
    renderPanel();
    expect(await screen.findByText("2 previous")).toBeVisible();
    await pickFolder(files(10), "Diaz v. Harbor Cranes");

    expect(await screen.findByText(/^10 files · 15 KB/)).toHaveTextContent(
      "10 files · 15 KB · 1 flagged",
    );
    expect(
      screen.getByText(
        "Estimated processing: $3–$8 · roughly 10–25 min (arithmetic over the manifest, not a quote)",
      ),
    ).toBeVisible();
    expect(screen.getByText("empty file, duplicate name")).toBeVisible();
    expect(writes.created).toEqual([
      {
        case_caption: "Diaz v. Harbor Cranes",
        manifest: files(10).map((f) => ({ name: f.name, size: f.size, content_type: null })),
      },
    ]);

    const reads = writes.listReads;
    await userEvent.click(screen.getByRole("button", { name: "Upload 10 files" }));
    expect(
      await screen.findByText(
        "Submitted — awaiting review. 3 file(s) failed to upload and were left out. We'll start processing once it's approved.",
      ),
    ).toBeVisible();
    expect(await screen.findByText("Case submitted for review")).toBeVisible();
    expect(writes.uploaded).toHaveLength(7);
    expect(writes.submitted).toBe(1);
    await waitFor(() => expect(writes.listReads).toBeGreaterThan(reads));

    await userEvent.click(screen.getByRole("button", { name: "Submit another case" }));
    expect(screen.getByRole("button", { name: "Choose case folder…" })).toBeVisible();
  });

  it("does not submit when no file arrived, and goes back to the preview", async () => {
    const writes = service(new Set(["f1.pdf", "f2.pdf"]));
    renderPanel();
    await pickFolder(files(2));
    expect((writes.created[0] as { case_caption: unknown }).case_caption).toBeNull();
    await userEvent.click(await screen.findByRole("button", { name: "Upload 2 files" }));
    expect(
      await screen.findByText("No files uploaded — the submission was not sent"),
    ).toBeVisible();
    expect(screen.getByRole("button", { name: "Upload 2 files" })).toBeVisible();
    expect(writes.submitted).toBe(0);
  });

  it("lists previous submissions with their status labels", async () => {
    service(new Set());
    renderPanel();
    expect(await screen.findByText("Okafor v. Lindell Steel")).toBeVisible();
    expect(screen.getByText("Returned")).toHaveClass("text-denied");
    expect(screen.getByText(/Two depositions are unreadable scans/)).toBeVisible();
    expect(screen.getByText("5.0 MB")).toBeVisible();
    expect(screen.getByText("Untitled case")).toBeVisible();
    expect(screen.getByText("2 KB")).toBeVisible();
    expect(screen.getByText("Approved — processing")).toHaveClass("text-granted");
  });

  it("is not shown to a user without an organisation", async () => {
    const writes = service(new Set(), meRecord({ org_id: null }));
    const { client } = renderPanel();
    await waitFor(() => expect(client.getQueryData(["me"])).toBeDefined());
    expect(screen.queryByText("Submit a case")).not.toBeInTheDocument();
    expect(writes.listReads).toBe(0);
  });
});
