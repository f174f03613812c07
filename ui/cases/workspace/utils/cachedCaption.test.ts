import { QueryClient } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { cachedCaption } from "./cachedCaption";
import { queryKeys } from "@/core/queryKeys";

describe("cachedCaption", () => {
  it("reads the caption from the first cached case list that holds the case", () => {
    const client = new QueryClient();
    client.setQueryData(queryKeys.caseList({ limit: 500 }), [{ id: 3, case_caption: "OTHER" }]);
    client.setQueryData(queryKeys.caseList({ search: "x" }), {
      cases: [{ id: 12, case_caption: "SMITH V. JONES LLC" }],
    });
    client.setQueryData(queryKeys.case(12), { id: 12, case_caption: "not a list" });
    expect(cachedCaption(client, "12")).toBe("Smith v. Jones LLC");
    expect(cachedCaption(client, "4")).toBeNull();
  });

  it("falls back to the claimant name", () => {
    const client = new QueryClient();
    client.setQueryData(queryKeys.caseList({ limit: 500 }), [
      { id: 5, claimant_name: "MARIA DIAZ" },
    ]);
    expect(cachedCaption(client, "5")).toBe("Maria Diaz");
  });
});
