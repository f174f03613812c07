export interface Assignment {
  user_id: string | number;
  role?: string | null;
  full_name?: string | null;
  email?: string | null;
  color?: string | null;
}

export interface AccessUser {
  id: string | number;
  full_name?: string | null;
  email?: string | null;
  is_active?: boolean;
}

export const ASSIGNMENT_ROLES = [
  { value: "assigned", label: "Assigned" },
  { value: "lead", label: "Lead" },
  { value: "case_admin", label: "Case admin" },
] as const;

export function assignmentRoleLabel(role: string | null | undefined): string {
  return ASSIGNMENT_ROLES.find((r) => r.value === role)?.label ?? role ?? "";
}

/**
 * Outside read-only mode, an `admin`, or a holder of `case_admin` on this case, may add and remove
 * assignments. Read-only mode (a `viewer`, or the me record not loaded) rules out every write,
 * whatever role the assignment list gives the user.
 */
export function canManageAssignments(
  readOnly: boolean,
  role: string | null | undefined,
  userId: string | null | undefined,
  assignments: readonly Assignment[],
): boolean {
  if (readOnly) return false;
  if (role === "admin") return true;
  if (!userId) return false;
  return assignments.some((a) => String(a.user_id) === userId && a.role === "case_admin");
}

/** Active users not yet assigned, in the user list's order. */
export function assignableUsers(
  users: readonly AccessUser[],
  assignments: readonly Assignment[],
): AccessUser[] {
  const taken = new Set(assignments.map((a) => String(a.user_id)));
  return users.filter((u) => u.is_active === true && !taken.has(String(u.id)));
}

export function assigneeName(a: Assignment): string {
  return a.full_name || a.email || String(a.user_id);
}
