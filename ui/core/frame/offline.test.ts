import { describe, expect, it } from "vitest";
import { unavailableOffline, type ReadState } from "./offline";

describe("unavailableOffline", () => {
  it.each([
    ["paused with nothing read", { data: undefined, fetchStatus: "paused" }, false, true],
    ["failed while offline, nothing held", { data: undefined, fetchStatus: "idle" }, false, true],
    ["saved data while offline", { data: [], fetchStatus: "paused" }, false, false],
    ["saved data, refetch paused", { data: [{ id: 1 }], fetchStatus: "paused" }, false, false],
    ["loading online", { data: undefined, fetchStatus: "fetching" }, true, false],
    ["failed online", { data: undefined, fetchStatus: "idle" }, true, false],
    // The cache may learn of the lost connection only when a read pauses.
    [
      "paused while the device still counts as online",
      { data: undefined, fetchStatus: "paused" },
      true,
      true,
    ],
  ] as Array<[string, ReadState, boolean, boolean]>)("%s → %s", (_name, read, online, expected) => {
    expect(unavailableOffline(read, online)).toBe(expected);
  });
});
