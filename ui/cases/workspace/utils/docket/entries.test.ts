import { describe, expect, it } from "vitest";
import {
  acquisitionMode,
  entryAction,
  entryChips,
  entryDate,
  entryTitle,
  eventLabel,
  providerName,
} from "./entries";
import type { DocketEntry } from "./types";

const entry = (fields: Partial<DocketEntry> = {}): DocketEntry => ({ id: 1, ...fields });

describe("eventLabel", () => {
  it.each([
    ["Notice of Motion", {}, "No UniCourt document ID"],
    ["Conference held", {}, "Event only"],
    ["PRELIMINARY CONFERENCE", { entry_text: "so-ORDERED stipulation" }, "No UniCourt document ID"],
    [null, { document_description: "Bill of Particulars served" }, "No UniCourt document ID"],
    ["Appearance", { entry_text: "adjourned to 4/2" }, "Event only"],
    [null, {}, "Event only"],
  ])("%s (%j) reads %s", (name, extra, label) => {
    expect(eventLabel(entry({ entry_kind: "event", document_name: name, ...extra }))).toBe(label);
  });

  it("names the provider the docket came from", () => {
    expect(eventLabel(entry({ document_name: "Summons" }), "Courtlink")).toBe(
      "No Courtlink document ID",
    );
    expect(providerName({ provider: { name: " Courtlink " } })).toBe("Courtlink");
    expect(providerName({ provider: { name: "" } })).toBe("UniCourt");
    expect(providerName(null)).toBe("UniCourt");
  });
});

describe("entryAction", () => {
  const open = { inFlight: false, readOnly: false };
  it.each<[string, Partial<DocketEntry>, typeof open, string | null, boolean | null]>([
    ["linked", { linked_document_id: 44 }, open, "Open doc", null],
    [
      "linked, read-only",
      { linked_document_id: 44 },
      { ...open, readOnly: true },
      "Open doc",
      null,
    ],
    ["read-only", { can_acquire: true }, { ...open, readOnly: true }, null, null],
    [
      "failed queue",
      { queue_status: "failed", can_acquire: true },
      open,
      "Retry acquisition",
      null,
    ],
    ["failed acquisition", { acquisition_status: "failed" }, open, "Retry acquisition", null],
    ["download", { can_acquire: true }, open, "Acquire", false],
    ["order by flag", { can_acquire: true, requires_unicourt_order: true }, open, "Request", false],
    ["order by mode", { can_acquire: true, acquisition_mode: "order" }, open, "Request", false],
    ["download in flight", { can_acquire: true }, { ...open, inFlight: true }, "Acquiring", true],
    [
      "order in flight",
      { can_acquire: true, acquisition_mode: "order" },
      { ...open, inFlight: true },
      "Fetching…",
      true,
    ],
    ["ordering", { can_acquire: true, queue_status: "ordering" }, open, "Ordering…", true],
    ["processing", { queue_status: "processing" }, open, "Processing…", true],
    ["downloading", { queue_status: "downloading" }, open, "In progress…", true],
    ["event", { entry_kind: "event", document_name: "Conference held" }, open, "Event only", true],
    ["unacquirable document", { entry_kind: "document" }, open, "Unavailable", true],
  ])("%s", (_name, fields, options, text, disabled) => {
    const action = entryAction(entry(fields), options);
    if (text === null) {
      expect(action.kind).toBe("none");
      return;
    }
    expect(action).toMatchObject({ text });
    if (disabled !== null) expect(action).toMatchObject({ disabled });
  });
});

describe("a row's reading", () => {
  it("takes its title and date from the first field that has one", () => {
    expect(entryTitle(entry({ document_description: "Affirmation", entry_text: "x" }))).toBe(
      "Affirmation",
    );
    expect(entryTitle(entry())).toBe("this docket document");
    expect(entryDate(entry({ docket_entry_date: "2024-03-09" }))).toBe("03/09/2024");
    expect(entryDate(entry({ document_filed_date: "soon" }))).toBe("—");
    expect(acquisitionMode(entry({ acquisition_mode: "download" }))).toBe("download");
  });

  it("colours statuses by what they mean and says where the document came from", () => {
    const chips = entryChips(
      entry({
        entry_kind: "document",
        source_is_primary: false,
        source_caption: "Smith v. Acme",
        acquisition_status: "quota_blocked",
        queue_status: "fetching_metadata",
        strategic_priority: "high_value",
        motion_sequence: 2,
      }),
    );
    expect(chips).toEqual([
      { label: "Document", tone: "muted" },
      { label: "Related source Smith v. Acme", tone: "muted" },
      { label: "Quota Blocked", tone: "danger" },
      { label: "Fetching Metadata", tone: "accent" },
      { label: "High Value", tone: "muted" },
      { label: "Motion 2", tone: "muted" },
    ]);
    expect(
      entryChips(entry({ acquisition_status: "acquired", linked_document_id: 9 })).map(
        (c) => c.label,
      ),
    ).toEqual(["Document", "Acquired", "Document #9", "Acquired from UniCourt"]);
    expect(entryChips(entry({ linked_document_id: 9 })).map((c) => c.label)).toContain(
      "Matched to existing case file",
    );
  });
});
