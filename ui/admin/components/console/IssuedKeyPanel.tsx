import { useState } from "react";
import { toast } from "sonner";
import { AGENT_CLIENTS, type AgentClient, type IssuedKey } from "../../api/agentKeys";
import { copyText } from "../../utils/copyText";
import { CLIENT_LABELS, setupText, STARTER_PROMPT } from "../../utils/keyTexts";
import { BUTTON, PRIMARY } from "./Section";

/** The one place a new key's plaintext is shown, with the agent's connection set-up. */
export function IssuedKeyPanel({ issued, onDone }: { issued: IssuedKey; onDone: () => void }) {
  const [client, setClient] = useState<AgentClient>("claude");
  const setup = setupText(client, issued.connection);

  const copy = async (value: string, what: string) => {
    if (await copyText(value)) toast.success(`${what} copied`);
    else toast.error(`Could not copy ${what.toLowerCase()} — copy it manually`);
  };

  return (
    <div
      role="region"
      aria-label="API key ready"
      className="flex flex-col gap-3 rounded-lg border border-granted/40 bg-granted/5 p-4"
    >
      <div>
        <h3 className="text-base font-semibold text-ink-900">API key ready</h3>
        <p className="text-sm text-ink-600">
          Finish the agent handoff now. The plaintext key disappears when this panel closes.
        </p>
      </div>
      <div className="flex flex-col gap-1.5">
        <p className="text-sm font-medium text-ink-900">
          <span className="mr-2 rounded-full bg-ink-900 px-1.5 text-xs text-ink-fill-foreground">
            1
          </span>
          Store the one-time key
        </p>
        <input
          readOnly
          aria-label="One-time API key"
          value={issued.token}
          onFocus={(event) => event.currentTarget.select()}
          className="rounded-md border border-hairline-input bg-bg px-2 py-1 font-mono text-xs text-ink-900"
        />
        <div>
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(issued.token, "API key")}
          >
            Copy API key
          </button>
        </div>
        <p className="text-xs text-ink-600">
          Store this in an approved secret manager. Merid keeps only its hash and cannot reveal it
          again.
        </p>
      </div>
      <div className="flex flex-col gap-1.5">
        <p className="text-sm font-medium text-ink-900">
          <span className="mr-2 rounded-full bg-ink-900 px-1.5 text-xs text-ink-fill-foreground">
            2
          </span>
          Connect the agent
        </p>
        <div role="tablist" aria-label="Agent client" className="flex flex-wrap gap-1">
          {AGENT_CLIENTS.map((c) => (
            <button
              key={c}
              type="button"
              role="tab"
              aria-selected={client === c}
              onClick={() => setClient(c)}
              className={`rounded-md px-2.5 py-1 text-sm ${
                client === c
                  ? "bg-ink-900 text-ink-fill-foreground"
                  : "text-ink-700 hover:bg-bg-hover"
              }`}
            >
              {CLIENT_LABELS[c]}
            </button>
          ))}
        </div>
        <pre
          role="tabpanel"
          aria-label={`${CLIENT_LABELS[client]} setup`}
          className="overflow-x-auto rounded-md border border-hairline-input bg-bg p-2 font-mono text-xs whitespace-pre-wrap text-ink-900"
        >
          {setup}
        </pre>
        <div className="flex flex-wrap gap-1.5">
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(setup, `${CLIENT_LABELS[client]} setup`)}
          >
            Copy {CLIENT_LABELS[client]} setup
          </button>
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(STARTER_PROMPT, "Agent starter prompt")}
          >
            Copy starter prompt
          </button>
        </div>
      </div>
      <div className="flex flex-wrap items-center justify-between gap-2 border-t border-hairline-pane pt-3">
        <p className="text-xs text-ink-600">
          The connected agent inherits this firm’s read access and nothing broader.
        </p>
        <button type="button" className={PRIMARY} onClick={onDone}>
          Done — I stored the key safely
        </button>
      </div>
    </div>
  );
}
