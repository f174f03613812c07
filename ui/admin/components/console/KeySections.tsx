import { forwardRef, useEffect, useState } from "react";
import { toast } from "sonner";
import { queryKeys } from "@/core/queryKeys";
import {
  issueOperatorKey,
  issueUserKey,
  OPERATOR_KEY_SCOPES,
  useIssueKey,
  useOperatorKeys,
  useUserKeys,
  type IssuedKey,
  type KeyListKey,
} from "../../api/agentKeys";
import { messageOf } from "../../utils/messageOf";
import { IssuedKeyPanel } from "./IssuedKeyPanel";
import { KeysTable } from "./KeysTable";
import { CountBadge, INPUT, LoadFailure, PRIMARY, Section } from "./Section";
import { TestKeyCleanup } from "./TestKeyCleanup";

/** The user whose bound keys the console manages; `nonce` tells each "Keys" press apart. */
export interface KeyTarget {
  userId: number | string;
  email: string;
  nonce: number;
}

/** A label box and its issue button; the plaintext of what it issued goes to the panel. */
function IssueForm({
  listKey,
  issue,
  initialLabel,
  placeholder,
  labelName,
  button,
  issuedText,
  failureText,
  onIssued,
}: {
  listKey: KeyListKey;
  issue: (label: string) => Promise<IssuedKey>;
  initialLabel: string;
  placeholder: string;
  labelName: string;
  button: string;
  issuedText: string;
  failureText: string;
  onIssued: (issued: IssuedKey) => void;
}) {
  const mutation = useIssueKey(listKey, issue);
  const [label, setLabel] = useState(initialLabel);
  const trimmed = label.trim();
  const submit = async () => {
    if (trimmed === "" || mutation.isPending) return;
    try {
      const issued = await mutation.mutateAsync(trimmed);
      // The plaintext stays with the panel only, not in the mutation's kept result.
      mutation.reset();
      setLabel("");
      toast.success(`${issuedText} “${trimmed}”`);
      onIssued(issued);
    } catch (error) {
      toast.error(`${failureText}: ${messageOf(error)}`);
    }
  };
  return (
    <form
      className="flex flex-wrap gap-2"
      onSubmit={(event) => {
        event.preventDefault();
        void submit();
      }}
    >
      <input
        aria-label={labelName}
        placeholder={placeholder}
        value={label}
        onChange={(event) => setLabel(event.target.value)}
        className={`${INPUT} min-w-72 flex-1`}
      />
      <button type="submit" className={PRIMARY} disabled={trimmed === "" || mutation.isPending}>
        {button}
      </button>
    </form>
  );
}

/** Keys bound to one user, who is chosen with "Keys" on their row. */
export const UserKeysSection = forwardRef<HTMLDivElement, { target: KeyTarget | null }>(
  function UserKeysSection({ target }, ref) {
    const keys = useUserKeys(target?.userId ?? null);
    const [issued, setIssued] = useState<{ nonce: number; key: IssuedKey } | null>(null);
    const { refetch } = keys;

    // Every press of "Keys" reads that user's keys afresh, even for the same user, and drops a
    // plaintext key issued for the previous target.
    useEffect(() => {
      setIssued(null);
      if (target) void refetch();
    }, [target, refetch]);

    const panel = issued && target && issued.nonce === target.nonce ? issued.key : null;
    const listKey = queryKeys.userAgentKeys(target?.userId ?? 0);
    return (
      <div ref={ref}>
        <Section
          title="API access (MCP)"
          aside={target && keys.data ? <CountBadge n={keys.data.length} /> : null}
        >
          <p className="text-sm text-ink-600">
            User-bound keys for Claude, Codex, Perplexity, and other MCP clients. Each key follows
            the selected user’s live role, firm assignments, and direct matter grants. Keys are
            shown once at issue time; only a hash is stored.
          </p>
          {target === null ? (
            <p className="text-sm text-ink-600">Choose “Keys” on a user row above.</p>
          ) : (
            <>
              <p className="text-sm text-ink-800">Managing keys for {target.email}</p>
              {keys.isPending ? (
                <p role="status" className="text-sm text-ink-500">
                  Loading API keys…
                </p>
              ) : keys.isError ? (
                <LoadFailure
                  text={`Could not load API keys: ${messageOf(keys.error)}`}
                  onRetry={() => void keys.refetch()}
                />
              ) : (
                <KeysTable
                  keys={keys.data}
                  listKey={listKey}
                  emptyText="No API keys for this user yet — issue one below."
                />
              )}
              {panel ? <IssuedKeyPanel issued={panel} onDone={() => setIssued(null)} /> : null}
              <IssueForm
                key={target.nonce}
                listKey={listKey}
                issue={(label) => issueUserKey({ id: target.userId }, label)}
                initialLabel={`${target.email} — local agent`}
                placeholder="Key label (who or what it's for)…"
                labelName="New API key label"
                button="Issue key"
                issuedText="API key issued for"
                failureText="Could not issue key"
                onIssued={(key) => setIssued({ nonce: target.nonce, key })}
              />
            </>
          )}
        </Section>
      </div>
    );
  },
);

/** Portfolio-wide keys for internal agents, and the clean-up of keys test runs left behind. */
export function OperatorKeysSection() {
  const keys = useOperatorKeys();
  const [issued, setIssued] = useState<IssuedKey | null>(null);
  const listKey = queryKeys.operatorAgentKeys();
  return (
    <Section
      title="Operator keys (portfolio)"
      aside={keys.data ? <CountBadge n={keys.data.length} /> : null}
    >
      <p className="text-sm text-ink-600">
        Internal keys with portfolio-wide read access — every firm’s cases plus the intelligence
        silos, scopes fixed to {OPERATOR_KEY_SCOPES.join(", ")}. Not tied to any firm; never hand
        one to a client.
      </p>
      {keys.isPending ? (
        <p role="status" className="text-sm text-ink-500">
          Loading operator keys…
        </p>
      ) : keys.isError ? (
        <LoadFailure
          text={`Could not load operator keys: ${messageOf(keys.error)}`}
          onRetry={() => void keys.refetch()}
        />
      ) : (
        <KeysTable
          keys={keys.data}
          listKey={listKey}
          emptyText="No operator keys yet — issue one below."
        />
      )}
      {issued ? <IssuedKeyPanel issued={issued} onDone={() => setIssued(null)} /> : null}
      <IssueForm
        listKey={listKey}
        issue={issueOperatorKey}
        initialLabel=""
        placeholder="Operator key label (which agent it's for)…"
        labelName="New operator key label"
        button="Issue operator key"
        issuedText="Operator key issued for"
        failureText="Could not issue operator key"
        onIssued={setIssued}
      />
      <TestKeyCleanup />
    </Section>
  );
}
