import { QueryClientProvider } from "@tanstack/react-query";
import { act, renderHook } from "@testing-library/react";
import { http, HttpResponse } from "msw";
import type { ReactNode } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import { testQueryClient } from "@/test/queryClient";
import { server } from "@/test/server";
import { queryKeys } from "../queryKeys";
import { useCreateCaseNote } from "./caseNotes";
import { useCorrectCaseField } from "./fieldCorrection";

beforeAll(() => server.listen({ onUnhandledRequest: "error" }));
afterEach(() => server.resetHandlers());
afterAll(() => server.close());

const writes = [
  [
    "filing a note",
    "*/api/cases/12/notes",
    "post",
    () => {
      const { mutateAsync } = useCreateCaseNote();
      return () => mutateAsync({ caseId: "12", note: { content: "x", tag: null, author: "A" } });
    },
  ],
  [
    "correcting a field",
    "*/api/cases/12/fields",
    "patch",
    () => {
      const { mutateAsync } = useCorrectCaseField();
      return () => mutateAsync({ caseId: 12, correction: { field: "court", value: "Kings" } });
    },
  ],
] as const;

describe.each(writes)("%s", (_name, path, method, useWrite) => {
  it.each([
    [201, true],
    [422, false],
  ])("answered %i re-reads the case record: %s", async (status, reread) => {
    server.use(
      http[method](path, () => HttpResponse.json({ detail: "x" }, { status })),
      http.post("*/api/telemetry/perf", () => new HttpResponse(null, { status: 202 })),
    );
    const client = testQueryClient();
    client.setQueryData(queryKeys.case(12), { id: 12 });
    client.setQueryData(queryKeys.case(13), { id: 13 });
    const wrapper = ({ children }: { children: ReactNode }) => (
      <QueryClientProvider client={client}>{children}</QueryClientProvider>
    );
    const { result } = renderHook(useWrite, { wrapper });
    await act(() => result.current().catch(() => undefined));
    expect(client.getQueryState(queryKeys.case(12))?.isInvalidated).toBe(reread);
    expect(client.getQueryState(queryKeys.case(13))?.isInvalidated).toBe(false);
  });
});
