import { partialMatchKey } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import { queryKeys } from "./queryKeys";

describe("queryKeys", () => {
  // The prefixes every view and invalidation agrees on.
  it.each([
    ["the case lists", queryKeys.cases(), ["cases"]],
    ["a case record", queryKeys.case(12), ["case", "12"]],
    ["the unread counts", queryKeys.messagesUnread(), ["messages-unread"]],
    ["a case's coverages", queryKeys.coverages(12), ["coverages", "12"]],
    ["the pipeline queue", queryKeys.pipelineQueue(), ["pipeline-queue"]],
    ["the pipeline review", queryKeys.pipelineReview(), ["pipeline-review"]],
    ["a case's docket", queryKeys.caseDocket(12), ["case-docket", "12"]],
    ["a case's reconcile candidates", queryKeys.docketReconcile(12), ["docket-reconcile", "12"]],
  ])("keys %s as %j", (_name, key, expected) => {
    expect(key).toEqual(expected);
  });

  it.each([
    ["case", queryKeys.case(7), queryKeys.case("7")],
    ["assignments", queryKeys.assignments(7), queryKeys.assignments("7")],
    ["caseThread", queryKeys.caseThread(7, 1), queryKeys.caseThread("7", 1)],
    [
      "viewerDocument",
      queryKeys.viewerDocument(7, "panel"),
      queryKeys.viewerDocument("7", "panel"),
    ],
  ])("%s names the same entry for an id and its text", (_name, fromNumber, fromText) => {
    expect(fromNumber).toEqual(fromText);
  });

  it.each([
    ["the case lists reach a filtered list", queryKeys.cases(), queryKeys.caseList({}), true],
    ["the case lists leave a case record", queryKeys.cases(), queryKeys.case(12), false],
    ["every case record reaches one", queryKeys.caseRecords(), queryKeys.case(12), true],
    ["a case record leaves another case", queryKeys.case(12), queryKeys.case(13), false],
    ["a case record leaves its assignments", queryKeys.case(12), queryKeys.assignments(12), false],
    [
      "the unread counts reach a case's",
      queryKeys.messagesUnread(),
      queryKeys.messagesUnread(12),
      true,
    ],
    [
      "a document's text reaches a receipt's read",
      queryKeys.documentText(5),
      queryKeys.documentText(5, "citation_viewer", { quote: "q" }),
      true,
    ],
    [
      "a receipt's read leaves another citation's",
      queryKeys.documentText(5, "citation_viewer", { quote: "q" }),
      queryKeys.documentText(5, "citation_viewer", { quote: "r" }),
      false,
    ],
  ])("invalidating: %s", (_name, prefix, key, reached) => {
    expect(partialMatchKey(key, prefix)).toBe(reached);
  });
});
