import { useState } from "react";
import { toast } from "sonner";
import {
  restoreKey,
  revokeKey,
  useDeleteKey,
  useKeyStateChange,
  type AgentCredential,
  type KeyListKey,
} from "../../api/agentKeys";
import { messageOf } from "../../utils/messageOf";
import { relativeTime } from "../../utils/relativeTime";
import { ARMED, BUTTON } from "./Section";

/** A time that does not read as one counts as no use. */
function lastUsedText(value: string | null | undefined): string {
  const when = relativeTime(value);
  return when === "Never" ? "Never used" : `Last used ${when}`;
}

const COLUMNS = ["Label", "Key", "Scopes", "Last used", "Status", "Actions"];

/** Issued keys by prefix: revoke an active one, delete a revoked one on a second click. */
export function KeysTable({
  keys,
  listKey,
  emptyText,
}: {
  keys: readonly AgentCredential[];
  listKey: KeyListKey;
  emptyText: string;
}) {
  const revoke = useKeyStateChange(listKey, revokeKey);
  const restore = useKeyStateChange(listKey, restoreKey);
  const remove = useDeleteKey(listKey);
  const [armed, setArmed] = useState<number | null>(null);

  if (keys.length === 0) return <p className="text-sm text-ink-600">{emptyText}</p>;

  const revokeRow = (key: AgentCredential) => {
    if (revoke.isPending) return;
    revoke.mutate(key, {
      onSuccess: () => toast.success(`Key “${key.name ?? ""}” revoked`),
      onError: (error) => toast.error(`Could not revoke key: ${messageOf(error)}`),
    });
  };

  const restoreRow = (key: AgentCredential) => {
    if (restore.isPending) return;
    restore.mutate(key, {
      onSuccess: () => toast.success(`Key “${key.name ?? ""}” turned back on`),
      onError: (error) => toast.error(`Could not turn key back on: ${messageOf(error)}`),
    });
  };

  const deleteRow = (key: AgentCredential) => {
    if (armed !== key.id) {
      setArmed(key.id);
      return;
    }
    remove.mutate(key, {
      onSuccess: () => toast.success(`Key “${key.name ?? ""}” deleted`),
      onError: (error) => toast.error(`Could not delete key: ${messageOf(error)}`),
      onSettled: () => setArmed(null),
    });
  };

  return (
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
          {keys.map((key) => {
            const active = key.is_active !== false;
            const deleting = remove.isPending && remove.variables?.id === key.id;
            return (
              <tr key={key.id} className="border-t border-hairline-pane align-middle">
                <td className="py-1.5 pr-3 text-ink-900">{key.name}</td>
                <td className="py-1.5 pr-3 font-mono text-xs text-ink-700">{key.token_prefix}</td>
                <td className="py-1.5 pr-3 text-xs text-ink-700">
                  {(key.scopes ?? []).join(", ")}
                </td>
                <td className="py-1.5 pr-3 whitespace-nowrap text-ink-700">
                  {lastUsedText(key.last_used_at)}
                </td>
                <td className={`py-1.5 pr-3 ${active ? "text-granted" : "text-ink-500"}`}>
                  {active ? "Active" : "Revoked"}
                </td>
                <td className="flex flex-wrap gap-1.5 py-1.5">
                  {active ? (
                    <button
                      type="button"
                      className={BUTTON}
                      disabled={revoke.isPending}
                      title="Revoke this key — it stops working at the gateway immediately"
                      onClick={() => revokeRow(key)}
                    >
                      {revoke.isPending && revoke.variables?.id === key.id ? "Revoking…" : "Revoke"}
                    </button>
                  ) : (
                    <>
                      {key.can_restore ? (
                        <button
                          type="button"
                          className={BUTTON}
                          disabled={restore.isPending}
                          title="Switch this key back on — it works at the gateway again at once"
                          onClick={() => restoreRow(key)}
                        >
                          Turn back on
                        </button>
                      ) : null}
                      <button
                        type="button"
                        className={armed === key.id ? ARMED : BUTTON}
                        disabled={deleting}
                        title="Permanently delete this revoked key — usage history is kept"
                        onClick={() => deleteRow(key)}
                      >
                        {deleting ? "Deleting…" : armed === key.id ? "Confirm delete" : "Delete"}
                      </button>
                    </>
                  )}
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
