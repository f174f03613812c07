import { Fragment, useState } from "react";
import { toast } from "sonner";
import { ApiError } from "@/core/api/ApiError";
import type { Role } from "@/core/roles";
import { settings } from "@/core/settings";
import type { MeRecord } from "@/core/session/me";
import type { Firm } from "../../api/firms";
import {
  useAccessUsers,
  useRemoveUser,
  useUpdateUser,
  type AccessUser,
  type UserChange,
} from "../../api/users";
import { rowRules } from "../../utils/accessRules";
import { messageOf } from "../../utils/messageOf";
import { relativeTime } from "../../utils/relativeTime";
import { AccountPanel } from "./AccountPanel";
import { AddUserForm, ROLES } from "./AddUserForm";
import { HandoffDialog, type Handoff } from "./HandoffDialog";
import { ARMED, BUTTON, CountBadge, INPUT, LoadFailure, Section } from "./Section";

const COLUMNS = [
  "Email",
  "Name",
  "Role",
  "Firm",
  "Status",
  "Last login",
  "API",
  "Password",
  "Remove",
];

/** What a failed change was, in its notification. */
function actionOf(changes: UserChange): string {
  if ("role" in changes) return "change role for";
  if ("org_id" in changes) return "change firm for";
  return changes.is_active ? "activate" : "deactivate";
}

/** User accounts: role, firm and state changed in place, account links, removal. */
export function UsersSection({
  me,
  firms,
  onKeys,
  systemAccountEmail = settings.systemAccountEmail,
}: {
  me: Pick<MeRecord, "id" | "email">;
  firms: readonly Firm[];
  onKeys: (user: AccessUser) => void;
  systemAccountEmail?: string;
}) {
  const users = useAccessUsers();
  const update = useUpdateUser();
  const remove = useRemoveUser();
  const [panelFor, setPanelFor] = useState<string | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const [handoff, setHandoff] = useState<{ value: Handoff; fromPanel: boolean } | null>(null);

  const change = (user: AccessUser, changes: UserChange) => {
    update.mutate(
      { user, changes },
      {
        onError: (error) =>
          toast.error(`Could not ${actionOf(changes)} ${user.email}: ${messageOf(error)}`),
      },
    );
  };

  const removeRow = (user: AccessUser) => {
    if (armed !== String(user.id)) {
      setArmed(String(user.id));
      return;
    }
    setArmed(null);
    remove.mutate(user, {
      onSuccess: () => toast.success(`Removed ${user.email}.`),
      onError: (error) =>
        toast.error(
          error instanceof ApiError && error.status === 409
            ? error.message
            : `Could not remove ${user.email}: ${messageOf(error)}`,
        ),
    });
  };

  const closeHandoff = () => {
    if (handoff?.fromPanel) setPanelFor(null);
    setHandoff(null);
  };

  const rows = users.data ?? [];
  return (
    <Section title="Users" aside={users.data ? <CountBadge n={rows.length} /> : null}>
      <AddUserForm firms={firms} onCreated={(value) => setHandoff({ value, fromPanel: false })} />
      {users.isError ? (
        <LoadFailure
          text={`Could not load users: ${messageOf(users.error)}`}
          onRetry={() => void users.refetch()}
        />
      ) : users.isPending ? (
        <p role="status" className="text-sm text-ink-500">
          Loading users…
        </p>
      ) : rows.length === 0 ? (
        <p className="text-sm text-ink-600">No users found.</p>
      ) : (
        <div className="overflow-x-auto">
          <table className="w-full text-left text-sm">
            <thead className="text-xs text-ink-500">
              <tr>
                {COLUMNS.map((label) => (
                  <th key={label} className="py-1 pr-3 font-medium">
                    {label}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {rows.map((user) => {
                const rules = rowRules(user, me, systemAccountEmail);
                const active = user.is_active !== false;
                const open = panelFor === String(user.id);
                return (
                  <Fragment key={user.id}>
                    <tr className="border-t border-hairline-pane align-middle">
                      <td className="py-1.5 pr-3 text-ink-900">{user.email}</td>
                      <td className="py-1.5 pr-3 whitespace-nowrap text-ink-700">
                        {user.full_name || "—"}
                      </td>
                      <td className="py-1.5 pr-3">
                        <select
                          aria-label={`Role for ${user.email}`}
                          value={user.role ?? ""}
                          disabled={rules.own}
                          title={rules.own ? "You cannot change your own role" : undefined}
                          onChange={(event) => change(user, { role: event.target.value as Role })}
                          className={`${INPUT} text-xs`}
                        >
                          {ROLES.map((r) => (
                            <option key={r} value={r}>
                              {r}
                            </option>
                          ))}
                        </select>
                      </td>
                      <td className="py-1.5 pr-3">
                        <select
                          aria-label={`Firm for ${user.email}`}
                          value={user.org_id == null ? "" : String(user.org_id)}
                          onChange={(event) =>
                            change(user, {
                              org_id: event.target.value === "" ? null : Number(event.target.value),
                            })
                          }
                          className={`${INPUT} max-w-44 text-xs`}
                        >
                          <option value="">— No firm</option>
                          {firms.map((f) => (
                            <option key={f.id} value={String(f.id)}>
                              {f.name}
                            </option>
                          ))}
                        </select>
                      </td>
                      <td className="py-1.5 pr-3">
                        <button
                          type="button"
                          // The visible state leads the name, so speech input can say what it sees.
                          aria-label={`${active ? "Active" : "Inactive"}: ${active ? "Deactivate" : "Activate"} ${user.email}`}
                          disabled={rules.own}
                          title={
                            rules.own
                              ? "You cannot deactivate your own account"
                              : active
                                ? "Click to deactivate"
                                : "Click to activate"
                          }
                          onClick={() => change(user, { is_active: !active })}
                          className={`rounded-full px-2 py-0.5 text-xs font-medium disabled:opacity-60 ${
                            active ? "bg-granted/10 text-granted" : "bg-bg-muted text-ink-600"
                          }`}
                        >
                          {active ? "Active" : "Inactive"}
                        </button>
                      </td>
                      <td className="py-1.5 pr-3 whitespace-nowrap text-ink-700">
                        {relativeTime(user.last_login_at)}
                      </td>
                      <td className="py-1.5 pr-3">
                        <button
                          type="button"
                          className={BUTTON}
                          aria-label={`API keys for ${user.email}`}
                          title="Manage API keys bound to this user's account"
                          onClick={() => onKeys(user)}
                        >
                          Keys
                        </button>
                      </td>
                      <td className="py-1.5 pr-3">
                        <button
                          type="button"
                          className={`${BUTTON} whitespace-nowrap`}
                          aria-label={`${open ? "Close" : "Setup / reset"}: Account setup for ${user.email}`}
                          aria-expanded={open}
                          disabled={rules.system}
                          title={
                            rules.system
                              ? "The system account cannot receive setup links"
                              : "Send a setup/reset link or disable password login"
                          }
                          onClick={() => setPanelFor(open ? null : String(user.id))}
                        >
                          {open ? "Close" : "Setup / reset"}
                        </button>
                      </td>
                      <td className="py-1.5">
                        <button
                          type="button"
                          className={armed === String(user.id) ? ARMED : BUTTON}
                          aria-label={`${armed === String(user.id) ? "Confirm: " : ""}Remove ${user.email}`}
                          disabled={rules.own || rules.system}
                          title={
                            rules.own
                              ? "You cannot remove your own account"
                              : rules.system
                                ? "The system account cannot be removed"
                                : armed === String(user.id)
                                  ? "Click again to confirm"
                                  : "Remove this user"
                          }
                          onClick={() => removeRow(user)}
                        >
                          {armed === String(user.id) ? "Confirm" : "Remove"}
                        </button>
                      </td>
                    </tr>
                    {open ? (
                      <tr>
                        <td colSpan={COLUMNS.length} className="pb-2">
                          <AccountPanel
                            user={user}
                            onHandoff={(value) => setHandoff({ value, fromPanel: true })}
                            onClose={() => setPanelFor(null)}
                          />
                        </td>
                      </tr>
                    ) : null}
                  </Fragment>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
      {handoff ? <HandoffDialog handoff={handoff.value} onClose={closeHandoff} /> : null}
    </Section>
  );
}
