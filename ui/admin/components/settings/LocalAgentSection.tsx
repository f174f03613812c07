import { useState } from "react";
import {
  personalKeyLabel,
  usePersonalKeys,
  useIssuePersonalKey,
  useRevokePersonalKey,
  type IssuedPersonalKey,
  type PersonalKey,
} from "@/admin/api/personalKeys";
import { BUTTON, INPUT, PRIMARY, Section } from "../console/Section";
import { OneTimeKeyPanel } from "./OneTimeKeyPanel";
import { messageOf } from "@/admin/utils/messageOf";

/** The user's own agent keys: list, issue (shown once), revoke. */
export function LocalAgentSection() {
  const keys = usePersonalKeys();
  const issue = useIssuePersonalKey();
  const revoke = useRevokePersonalKey();
  const [label, setLabel] = useState("");
  const [issued, setIssued] = useState<IssuedPersonalKey | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  const busy = issue.isPending || revoke.isPending;

  const create = () => {
    if (busy || !keys.isSuccess) return;
    setFailure(null);
    issue.mutate(personalKeyLabel(label), {
      onSuccess: (result) => {
        setLabel("");
        setIssued(result);
      },
      onError: (error) => setFailure(messageOf(error)),
    });
  };

  const revokeKey = (key: PersonalKey) => {
    if (busy) return;
    setFailure(null);
    revoke.mutate(key, { onError: (error) => setFailure(messageOf(error)) });
  };

  const alert = failure ?? (keys.isError ? messageOf(keys.error) : null);

  return (
    <Section title="Local agent access">
      <p className="text-sm text-ink-700">
        Create a personal Merid key for Claude, Codex, or Perplexity. It follows your current role
        and matter access; account deactivation or an access change revokes it.
      </p>
      {keys.data && keys.data.length > 0 ? (
        <ul aria-label="Personal agent keys" className="flex flex-col gap-2">
          {keys.data.map((key) => (
            <li
              key={String(key.id)}
              className="flex flex-wrap items-center gap-3 rounded-lg bg-bg px-3 py-2"
            >
              <div className="min-w-0 flex-1">
                <p className="text-sm font-semibold text-ink-900">{key.name}</p>
                <p className="font-mono text-xs text-ink-600">
                  {key.token_prefix} · {key.scopes.join(", ")}
                </p>
              </div>
              <span
                className={`text-xs font-medium ${key.is_active ? "text-granted" : "text-ink-500"}`}
              >
                {key.is_active ? "Active" : "Revoked"}
              </span>
              {key.is_active ? (
                <button type="button" className={BUTTON} onClick={() => revokeKey(key)}>
                  Revoke
                </button>
              ) : null}
            </li>
          ))}
        </ul>
      ) : null}
      <div className="flex flex-wrap items-center gap-2">
        <input
          type="text"
          aria-label="Key label"
          placeholder="Key label, e.g. MacBook Codex"
          value={label}
          onChange={(event) => setLabel(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") create();
          }}
          className={`${INPUT} min-w-60 flex-1`}
        />
        <button type="button" className={PRIMARY} disabled={!keys.isSuccess} onClick={create}>
          {busy ? "Working…" : "Create personal key"}
        </button>
      </div>
      {issued ? (
        <OneTimeKeyPanel
          issued={issued}
          onDone={() => {
            setIssued(null);
            issue.reset();
          }}
        />
      ) : null}
      {alert ? (
        <p role="alert" className="text-sm text-denied">
          {alert}
        </p>
      ) : null}
    </Section>
  );
}
