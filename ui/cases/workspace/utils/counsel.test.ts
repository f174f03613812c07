import { describe, expect, it } from "vitest";
import { assignableUsers, canManageAssignments, type Assignment } from "./counsel";

const assignments: Assignment[] = [
  { user_id: 17, role: "case_admin" },
  { user_id: "21", role: "lead" },
];

describe("canManageAssignments", () => {
  it.each([
    ["admin", "99", true],
    ["attorney", "17", true],
    ["viewer", "17", true],
    ["attorney", "21", false],
    ["attorney", "5", false],
    ["attorney", null, false],
    [null, null, false],
  ])("role %s with user id %j may manage: %s", (role, userId, expected) => {
    expect(canManageAssignments(role, userId, assignments)).toBe(expected);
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
