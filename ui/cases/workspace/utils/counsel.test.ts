import { describe, expect, it } from "vitest";
import { assignableUsers, canManageAssignments, type Assignment } from "./counsel";

const assignments: Assignment[] = [
  { user_id: 17, role: "case_admin" },
  { user_id: "21", role: "lead" },
];

describe("canManageAssignments", () => {
  it.each([
    [false, "admin", "99", true],
    [false, "attorney", "17", true],
    [false, "attorney", "21", false],
    [false, "attorney", "5", false],
    [false, "attorney", null, false],
    [false, null, null, false],
    // Read-only mode outranks the assignment list: a viewer holding case admin, or anyone while
    // the me record is loading or failed, manages nothing.
    [true, "viewer", "17", false],
    [true, "attorney", "17", false],
    [true, "admin", "99", false],
  ])("read-only %s, role %s, user id %j may manage: %s", (readOnly, role, userId, expected) => {
    expect(canManageAssignments(readOnly, role, userId, assignments)).toBe(expected);
  });
});

describe("assignableUsers", () => {
  it("offers only active users who are not assigned yet", () => {
    const users = [
      { id: 17, full_name: "Assigned already", is_active: true },
      { id: 21, full_name: "Assigned as text id", is_active: true },
      { id: 30, full_name: "Inactive", is_active: false },
      { id: 31, full_name: "Active", is_active: true },
    ];
    expect(assignableUsers(users, assignments).map((u) => u.id)).toEqual([31]);
  });
});
