import { X } from "lucide-react";
import { useRef, useState } from "react";
import { toast } from "sonner";
import { OfflineUnavailable, useUnavailableOffline } from "@/core/frame/offline";
import { UserAvatar } from "@/core/palette/UserAvatar";
import { useMe } from "@/core/session/me";
import { useAssignableUsers } from "@/cases/workspace/api/assignableUsers";
import { useAddAssignment } from "@/cases/workspace/api/addAssignment";
import { useAssignments } from "@/cases/workspace/api/assignments";
import { useRemoveAssignment } from "@/cases/workspace/api/removeAssignment";
import {
  ASSIGNMENT_ROLES,
  assignableUsers,
  assigneeName,
  assignmentRoleLabel,
  canManageAssignments,
  type AccessUser,
} from "@/cases/workspace/utils/counsel";
import { Card, fieldClass, primaryButtonClass } from "../Card";

const messageOf = (e: unknown) => (e instanceof Error ? e.message : String(e));

/**
 * Who in the firm works the case; admins and the case's case admins add and remove people,
 * except in read-only mode.
 */
export function CounselPanel({ caseId, readOnly }: { caseId: number | string; readOnly: boolean }) {
  const { me } = useMe();
  const assignmentsRead = useAssignments(caseId);
  const offline = useUnavailableOffline(assignmentsRead);
  const assignments = assignmentsRead.data ?? null;
  const [userId, setUserId] = useState("");
  const [role, setRole] = useState("assigned");
  const add = useAddAssignment(caseId);
  const remove = useRemoveAssignment(caseId);
  const busy = add.isPending || remove.isPending;
  const running = useRef(false);

  const manage =
    assignments !== null && canManageAssignments(readOnly, me?.role, me?.id, assignments);
  const users = useAssignableUsers(caseId, manage).data ?? null;

  async function run(action: () => Promise<unknown>, failure: string, after?: () => void) {
    if (running.current) return;
    running.current = true;
    try {
      await action();
      after?.();
    } catch (e) {
      toast.error(`${failure}: ${messageOf(e)}`);
    } finally {
      running.current = false;
    }
  }

  if (assignments === null) {
    return <Card title="Counsel">{offline ? <OfflineUnavailable /> : null}</Card>;
  }
  const choices = assignableUsers(users ?? [], assignments);

  return (
    <Card title="Counsel">
      {assignments.length === 0 ? (
        <p className="text-sm text-ink-500">No one is assigned to this case yet.</p>
      ) : (
        <ul className="flex flex-col gap-1.5">
          {assignments.map((a) => (
            <li key={String(a.user_id)} className="flex items-center gap-2 text-sm">
              <UserAvatar name={a.full_name} email={a.email} color={a.color} size="xs" />
              <span className="min-w-0 flex-1 truncate text-ink-800">{assigneeName(a)}</span>
              <span className="text-xs text-ink-500">{assignmentRoleLabel(a.role)}</span>
              {manage ? (
                <button
                  type="button"
                  aria-label={`Remove ${a.full_name || a.email || ""}`}
                  title="Remove from case"
                  disabled={busy}
                  onClick={() => run(() => remove.mutateAsync(a.user_id), "Could not remove")}
                  className="rounded p-1 text-ink-500 hover:bg-bg-hover hover:text-denied disabled:opacity-50"
                >
                  <X aria-hidden="true" className="h-3.5 w-3.5" />
                </button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      {manage ? (
        <div className="mt-3 flex flex-wrap items-center gap-2">
          <select
            aria-label="Assign user"
            value={userId}
            onChange={(e) => setUserId(e.target.value)}
            className={`${fieldClass} min-w-0 flex-1`}
          >
            <option value="">Assign someone…</option>
            {choices.map((u) => (
              <option key={String(u.id)} value={String(u.id)}>
                {u.full_name || u.email}
              </option>
            ))}
          </select>
          <select
            aria-label="Assignment role"
            value={role}
            onChange={(e) => setRole(e.target.value)}
            className={fieldClass}
          >
            {ASSIGNMENT_ROLES.map((r) => (
              <option key={r.value} value={r.value}>
                {r.label}
              </option>
            ))}
          </select>
          <button
            type="button"
            aria-label="Add assignment"
            disabled={!userId || busy}
            onClick={() =>
              run(
                () => add.mutateAsync({ userId: userIdValue(choices, userId), role }),
                "Could not assign",
                () => setUserId(""),
              )
            }
            className={primaryButtonClass}
          >
            Add
          </button>
        </div>
      ) : null}
    </Card>
  );
}

/** The chosen user's id as the user list gives it (a number stays a number). */
function userIdValue(users: readonly AccessUser[], chosen: string): string | number {
  return users.find((u) => String(u.id) === chosen)?.id ?? chosen;
}
