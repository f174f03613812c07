import { describe, expect, it } from "vitest";
import {
  parseDocs,
  readWorkspaceUrl,
  withDocs,
  withDocsQuery,
  withSidecar,
  withTab,
} from "./urlState";

const params = (query: string) => new URLSearchParams(query);

describe("reading the address", () => {
  it("pins trimmed digit ids once each, in order, reading 007 as 7 and ignoring the rest", () => {
    expect(readWorkspaceUrl(params("doc=3,3&doc=x,5&doc=007")).docs).toEqual([3, 5, 7]);
  });

  it.each([
    [["0"], []],
    [[" 12 , 4"], [12, 4]],
    [["-3", "+3", "3.0", "1e3"], []],
    [["9007199254740992"], []],
    [["9007199254740991"], [9007199254740991]],
    [[""], []],
  ])("doc values %j pin %j", (values, expected) => {
    expect(parseDocs(values)).toEqual(expected);
  });

  it.each([
    ["", "Overview"],
    ["tab=Billing", "Overview"],
    ["tab=coverage", "Overview"],
    ["tab=Coverage", "Coverage"],
    ["tab=Docket", "Docket"],
  ])("%j chooses the %s tab", (query, tab) => {
    expect(readWorkspaceUrl(params(query)).tab).toBe(tab);
  });

  it.each([
    ["chat=1", "ask"],
    ["sidecar=bogus&chat=1", "ask"],
    ["sidecar=intel&chat=1", "intel"],
    ["chat=true", null],
    ["", null],
  ])("%j opens the sidecar in mode %j", (query, mode) => {
    expect(readWorkspaceUrl(params(query)).sidecar).toBe(mode);
  });

  it("falls back to the folders view for an unknown docs_view", () => {
    expect(readWorkspaceUrl(params("docs_view=grid")).docsView).toBe("folders");
    expect(readWorkspaceUrl(params("docs_view=timeline")).docsView).toBe("timeline");
  });
});

describe("writing the address", () => {
  it("removes tab when Overview is chosen and keeps the other parameters", () => {
    expect(withTab(params("tab=Docket&doc=4"), "Overview").toString()).toBe("doc=4");
    expect(withTab(params("doc=4"), "Defense").toString()).toBe("doc=4&tab=Defense");
  });

  it("drops the older chat form whenever the sidecar is written", () => {
    expect(withSidecar(params("chat=1&doc=2"), "intel").toString()).toBe("doc=2&sidecar=intel");
  });

  it("closing removes sidecar, chat and every pinned document", () => {
    expect(
      withSidecar(params("sidecar=corr&chat=1&doc=2&doc=3&tab=Coverage"), null).toString(),
    ).toBe("tab=Coverage");
  });

  it("writes pinned documents as one doc parameter each", () => {
    expect(withDocs(params("doc=1,2&tab=Docket"), [5, 6]).toString()).toBe(
      "tab=Docket&doc=5&doc=6",
    );
    expect(withSidecar(params("doc=1"), "preview", [9]).getAll("doc")).toEqual(["9"]);
  });

  it("an empty search text removes docs_query", () => {
    expect(withDocsQuery(params("docs_query=x"), "").has("docs_query")).toBe(false);
  });
});
