import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { listFromBody } from "@/core/api/readJson";
import { queryKeys } from "@/core/queryKeys";
import type { Role } from "@/core/roles";
import { getJson, recordOf, sendJson } from "./http";

export interface AccessUser {
  /** The service sends it as decimal text; compare ids as text. */
  id: number | string;
  email: string;
  full_name?: string | null;
  role?: Role | string | null;
  org_id?: number | null;
  is_active?: boolean | null;
  last_login_at?: string | null;
  password_login?: boolean | null;
}

/** One field a row change sends: role, firm or active state. */
export type UserChange = { role: Role } | { org_id: number | null } | { is_active: boolean };

/** A single-use set-up address and its hand-off text. */
export interface AccountSetup {
  delivery_status?: string | null;
  url?: string | null;
  email_text?: string | null;
}

export interface NewUser {
  email: string;
  fullName?: string;
  role: Role;
  orgId?: number | null;
  sendEmail?: boolean;
}

export type LinkPurpose = "password_reset" | "invite";

const userPath = (user: Pick<AccessUser, "id">) => `/api/access/users/${user.id}`;

/** GET /api/access/users. */
export async function listUsers(): Promise<AccessUser[]> {
  return listFromBody<AccessUser>(await getJson("/api/access/users", "Users"), "users");
}

/** PATCH one field of a user; the answer is the updated record. */
export async function updateUser(
  user: Pick<AccessUser, "id">,
  changes: UserChange,
): Promise<Partial<AccessUser>> {
  return recordOf(await sendJson("PATCH", userPath(user), "User update", changes));
}

/** POST /api/auth/users; the answer carries the new account's `account_setup`. */
export async function createUser(
  user: NewUser,
): Promise<AccessUser & { account_setup?: AccountSetup }> {
  const body: Record<string, unknown> = {
    email: user.email,
    role: user.role,
    send_email: user.sendEmail ?? true,
  };
  if (user.fullName) body.full_name = user.fullName;
  if (user.orgId !== undefined && user.orgId !== null) body.org_id = user.orgId;
  return sendJson("POST", "/api/auth/users", "Create user", body);
}

/** A fresh set-up or reset link; earlier unused ones stop working. */
export async function issueAccountLink(
  user: Pick<AccessUser, "id">,
  sendEmail = true,
  purpose: LinkPurpose = "password_reset",
): Promise<AccountSetup> {
  return recordOf(
    await sendJson("POST", `${userPath(user)}/account-link`, "Account link", {
      send_email: sendEmail,
      purpose,
    }),
  );
}

export async function disablePasswordLogin(user: Pick<AccessUser, "id">): Promise<void> {
  await sendJson("PATCH", `${userPath(user)}/password`, "Set password", { password: null });
}

export async function removeUser(user: Pick<AccessUser, "id">): Promise<void> {
  await sendJson("DELETE", userPath(user), "Remove user");
}

export function accessUsersQuery() {
  return queryOptions({ queryKey: queryKeys.accessUsers(), queryFn: listUsers });
}

export const useAccessUsers = () => useQuery(accessUsersQuery());

/**
 * Changes the list at once with `apply`, and puts the list from before back when the write fails.
 * A user's firm or state decides what they see and which of their keys still work, so the case
 * lists, their grants and the key lists are read again afterwards.
 */
function useOptimisticUserWrite<V>(
  write: (vars: V) => Promise<Partial<AccessUser> | void>,
  apply: (users: AccessUser[], vars: V) => AccessUser[],
  merge: (users: AccessUser[], vars: V, answer: Partial<AccessUser>) => AccessUser[],
  userOf: (vars: V) => AccessUser,
) {
  const client = useQueryClient();
  const key = queryKeys.accessUsers();
  return useMutation({
    mutationFn: write,
    onMutate: async (vars: V) => {
      await client.cancelQueries({ queryKey: key });
      const before = client.getQueryData<AccessUser[]>(key);
      if (before) client.setQueryData<AccessUser[]>(key, apply(before, vars));
      return { before };
    },
    onError: (_error, _vars, context) => {
      if (context?.before) client.setQueryData(key, context.before);
    },
    onSuccess: (answer, vars) => {
      const now = client.getQueryData<AccessUser[]>(key);
      if (now && answer) client.setQueryData(key, merge(now, vars, answer));
      void client.invalidateQueries({ queryKey: queryKeys.firms() });
      void client.invalidateQueries({ queryKey: queryKeys.cases() });
      void client.invalidateQueries({ queryKey: queryKeys.userCases(userOf(vars).id) });
      void client.invalidateQueries({ queryKey: queryKeys.adminAgentKeys() });
    },
  });
}

export function useUpdateUser() {
  return useOptimisticUserWrite(
    ({ user, changes }: { user: AccessUser; changes: UserChange }) => updateUser(user, changes),
    (users, { user, changes }) => users.map((u) => (u.id === user.id ? { ...u, ...changes } : u)),
    (users, { user }, answer) =>
      users.map((u) => (u.id === user.id ? { ...u, ...answer, id: u.id } : u)),
    ({ user }) => user,
  );
}

export function useRemoveUser() {
  return useOptimisticUserWrite(
    (user: AccessUser) => removeUser(user),
    (users, user) => users.filter((u) => u.id !== user.id),
    (users) => users,
    (user) => user,
  );
}

export function useCreateUser() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: createUser,
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: queryKeys.accessUsers() });
      void client.invalidateQueries({ queryKey: queryKeys.firms() });
    },
  });
}

export function useIssueAccountLink() {
  return useMutation({
    mutationFn: ({
      user,
      sendEmail,
      purpose,
    }: {
      user: AccessUser;
      sendEmail: boolean;
      purpose: LinkPurpose;
    }) => issueAccountLink(user, sendEmail, purpose),
  });
}

export function useDisablePasswordLogin() {
  const client = useQueryClient();
  return useMutation({
    mutationFn: disablePasswordLogin,
    onSuccess: () => client.invalidateQueries({ queryKey: queryKeys.accessUsers() }),
  });
}
