import { Loader2 } from "lucide-react";
import { useRef, useState } from "react";
import { toast } from "sonner";
import { ApiError } from "@/core/api/ApiError";
import type { Role } from "@/core/roles";
import type { Firm } from "../../api/firms";
import { useCreateUser } from "../../api/users";
import { wasSent } from "../../utils/accessRules";
import { messageOf } from "../../utils/messageOf";
import type { Handoff } from "./HandoffDialog";
import { INPUT, PRIMARY } from "./Section";

export const ROLES: readonly Role[] = ["admin", "attorney", "cfo", "viewer"];

function failureText(error: unknown): string {
  if (error instanceof ApiError && error.status === 409) return "That mailbox already has a user.";
  if (error instanceof ApiError && error.status === 422) {
    // A refusal without a reason of its own carries only the generic status text.
    return error.message === "Create user error: 422" ? "Check the email and role." : error.message;
  }
  return `Could not add user: ${messageOf(error)}`;
}

/** Creates a user and hands the account over, by e-mail or by a copyable set-up link. */
export function AddUserForm({
  firms,
  onCreated,
}: {
  firms: readonly Firm[];
  onCreated: (handoff: Handoff) => void;
}) {
  const create = useCreateUser();
  const [email, setEmail] = useState("");
  const [fullName, setFullName] = useState("");
  const [role, setRole] = useState<Role>("attorney");
  const [firm, setFirm] = useState("");
  const sending = useRef(false);

  const submit = async () => {
    if (sending.current) return;
    const address = email.trim();
    if (address === "") return;
    sending.current = true;
    try {
      const name = fullName.trim();
      const created = await create.mutateAsync({
        email: address,
        fullName: name === "" ? undefined : name,
        role,
        orgId: firm === "" ? undefined : Number(firm),
        sendEmail: true,
      });
      const setup = created.account_setup ?? {};
      toast.success(
        wasSent(setup)
          ? `Created ${address} and sent the account-ready email.`
          : `Created ${address}; copy the secure setup handoff.`,
      );
      setEmail("");
      setFullName("");
      setRole("attorney");
      setFirm("");
      onCreated({ email: address, setup });
    } catch (error) {
      toast.error(failureText(error));
    } finally {
      sending.current = false;
    }
  };

  return (
    <form
      className="grid grid-cols-1 gap-2 rounded-lg border border-paper-border bg-bg-muted p-3 sm:grid-cols-[2fr_2fr_1fr_2fr_auto]"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <label className="flex flex-col gap-1 text-xs text-ink-700">
        Email
        <input
          required
          type="email"
          aria-label="New user email"
          placeholder="name@firm.com"
          value={email}
          onChange={(event) => setEmail(event.target.value)}
          className={INPUT}
        />
      </label>
      <label className="flex flex-col gap-1 text-xs text-ink-700">
        Full name
        <input
          aria-label="New user full name"
          placeholder="Optional"
          value={fullName}
          onChange={(event) => setFullName(event.target.value)}
          className={INPUT}
        />
      </label>
      <label className="flex flex-col gap-1 text-xs text-ink-700">
        Role
        <select
          aria-label="New user role"
          value={role}
          onChange={(event) => setRole(event.target.value as Role)}
          className={INPUT}
        >
          {ROLES.map((r) => (
            <option key={r} value={r}>
              {r}
            </option>
          ))}
        </select>
      </label>
      <label className="flex flex-col gap-1 text-xs text-ink-700">
        Firm
        <select
          aria-label="New user firm"
          value={firm}
          onChange={(event) => setFirm(event.target.value)}
          className={INPUT}
        >
          <option value="">— No firm</option>
          {firms.map((f) => (
            <option key={f.id} value={String(f.id)}>
              {f.name}
            </option>
          ))}
        </select>
      </label>
      <button type="submit" className={`${PRIMARY} self-end`} disabled={create.isPending}>
        {create.isPending ? (
          <Loader2 aria-hidden="true" className="h-3.5 w-3.5 animate-spin" />
        ) : null}
        Add user
      </button>
    </form>
  );
}
