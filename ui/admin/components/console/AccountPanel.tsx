import { toast } from "sonner";
import { useDisablePasswordLogin, useIssueAccountLink, type AccessUser } from "../../api/users";
import { linkPurpose, wasSent } from "../../utils/accessRules";
import { messageOf } from "../../utils/messageOf";
import type { Handoff } from "./HandoffDialog";
import { BUTTON, PRIMARY } from "./Section";

/** A user's account links and password login, opened under their row. */
export function AccountPanel({
  user,
  onHandoff,
  onClose,
}: {
  user: AccessUser;
  onHandoff: (handoff: Handoff) => void;
  onClose: () => void;
}) {
  const link = useIssueAccountLink();
  const disable = useDisablePasswordLogin();
  const busy = link.isPending || disable.isPending;

  const issue = async (sendEmail: boolean) => {
    if (busy) return;
    try {
      const setup = await link.mutateAsync({ user, sendEmail, purpose: linkPurpose(user) });
      toast.success(
        wasSent(setup)
          ? `Sent ${user.email} a secure account link.`
          : `Secure account link ready to copy for ${user.email}.`,
      );
      onHandoff({ email: user.email, setup });
    } catch (error) {
      toast.error(`Could not issue an account link for ${user.email}: ${messageOf(error)}`);
    }
  };

  const disablePassword = async () => {
    if (busy) return;
    try {
      await disable.mutateAsync(user);
      toast.success(`Password login disabled for ${user.email}; Google login remains available.`);
      onClose();
    } catch (error) {
      toast.error(`Could not disable password login: ${messageOf(error)}`);
    }
  };

  return (
    <div
      role="group"
      aria-label={`Account options for ${user.email}`}
      className="flex flex-wrap gap-2 rounded-lg bg-bg-muted p-3"
    >
      <button type="button" className={PRIMARY} disabled={busy} onClick={() => void issue(true)}>
        Send secure setup/reset email
      </button>
      <button type="button" className={BUTTON} disabled={busy} onClick={() => void issue(false)}>
        Create copyable link
      </button>
      <button
        type="button"
        className={BUTTON}
        disabled={busy || !user.password_login}
        title="Remove this user's password — they'll sign in with Google only"
        onClick={() => void disablePassword()}
      >
        Disable password login
      </button>
      <button type="button" className={BUTTON} disabled={busy} onClick={onClose}>
        Cancel
      </button>
    </div>
  );
}
