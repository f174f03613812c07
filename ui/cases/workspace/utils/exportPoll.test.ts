import { describe, expect, it } from "vitest";
import {
  EXPORT_POLL_START,
  afterExportRead,
  exportFooter,
  readyText,
  type ExportPollState,
  type PollOutcome,
} from "./exportPoll";

function run(outcomes: PollOutcome[]) {
  let state: ExportPollState = EXPORT_POLL_START;
  return outcomes.map((o) => {
    const r = afterExportRead(state, o);
    state = r.state;
    return [r.state.health, r.nextMs] as const;
  });
}

describe("export status poll", () => {
  it("reconnects from the third failure in a row and halts at the sixth", () => {
    expect(run(Array.from({ length: 6 }, () => ({ kind: "failure" }) as const))).toEqual([
      ["ok", 5000],
      ["ok", 7500],
      ["reconnecting", 10000],
      ["reconnecting", 12500],
      ["reconnecting", 15000],
      ["halted", null],
    ]);
  });

  it("resets on a success, stops at a terminal status and on an updating service", () => {
    expect(
      run([
        { kind: "failure" },
        { kind: "failure" },
        { kind: "failure" },
        { kind: "success", status: "working" },
        { kind: "success", status: "completed" },
      ]),
    ).toEqual([
      ["ok", 5000],
      ["ok", 7500],
      ["reconnecting", 10000],
      ["ok", 2500],
      ["ok", null],
    ]);
    expect(run([{ kind: "unavailable" }])).toEqual([["unavailable", null]]);
  });
});

describe("export footer", () => {
  const base = { hasJob: true, status: "queued", health: "ok", showResult: false } as const;
  it.each([
    [{ ...base }, "spinner", "Export queued…"],
    [{ ...base, status: "working" }, "spinner", "Assembling export…"],
    [
      { ...base, status: "working", health: "reconnecting" },
      "spinner",
      "Reconnecting — export still running on the server…",
    ],
    [
      { ...base, health: "halted" },
      "notice",
      "Lost connection checking export status — the export keeps running on the server.",
    ],
    [{ ...base, health: "unavailable" }, "notice", "Export service updating, try again shortly."],
    [{ ...base, status: "failed", error: "Too big" }, "failed", "Export failed — Too big"],
    [{ ...base, status: "failed" }, "failed", "Export failed."],
    [
      { ...base, status: "expired" },
      "expired",
      "This export's links expired. Run a new export to get fresh links.",
    ],
  ] as const)("%o shows its %s", (input, field, text) => {
    const f = exportFooter(input);
    expect(f[field]).toBe(text);
  });

  it("is not running while halted, and says nothing without a job", () => {
    expect(exportFooter({ ...base, health: "halted" }).running).toBe(false);
    expect(exportFooter({ ...base, hasJob: false })).toMatchObject({
      running: false,
      spinner: null,
      notice: null,
      failed: null,
      expired: null,
    });
  });

  it.each([
    [undefined, "Export ready."],
    [1, "Export ready — 1 exhibit."],
    [3, "Export ready — 3 exhibits."],
  ])("ready text for %s", (n, text) => expect(readyText(n)).toBe(text));
});
