import { useEffect, useId, useState } from "react";
import {
  useSaveModelKey,
  type ModelProviderInfo,
  type ProviderKeyStatus,
} from "@/admin/api/modelKeys";
import { BUTTON, INPUT, PRIMARY } from "../console/Section";
import { messageOf } from "@/admin/utils/messageOf";

/** How long "Saved" shows, with Save disabled, after a save. */
export const SAVED_MS = 1800;

const BADGES = {
  user: ["Your key", "bg-granted text-ink-fill-foreground"],
  env: ["Server default", "bg-accent-soft text-ink-800"],
  none: ["Not configured", "bg-bg-muted text-ink-600"],
} as const;

/** One provider: whose key chat uses, and a box to save or remove the user's own. */
export function ModelKeyCard({
  provider,
  status,
}: {
  provider: ModelProviderInfo;
  status: ProviderKeyStatus;
}) {
  const save = useSaveModelKey();
  const [key, setKey] = useState("");
  const [visible, setVisible] = useState(false);
  const [saved, setSaved] = useState(false);
  const boxId = useId();
  const [badge, badgeClass] = BADGES[status.source];

  useEffect(() => {
    if (!saved) return;
    const timer = window.setTimeout(() => setSaved(false), SAVED_MS);
    return () => window.clearTimeout(timer);
  }, [saved]);

  const submit = () => {
    const trimmed = key.trim();
    if (!trimmed || save.isPending || saved) return;
    save.mutate(
      { provider: provider.id, apiKey: trimmed },
      {
        onSuccess: () => {
          setKey("");
          setSaved(true);
        },
      },
    );
  };

  return (
    <article
      aria-label={provider.label}
      className="flex flex-col gap-2 rounded-lg border border-paper-border-strong bg-bg p-4"
    >
      <div className="flex flex-wrap items-center gap-2">
        <h3 className="text-sm font-semibold text-ink-900">{provider.label}</h3>
        <span className={`rounded-full px-2 py-0.5 text-xs font-medium ${badgeClass}`}>
          {badge}
        </span>
      </div>
      <p className="text-sm text-ink-700">{provider.description}</p>
      {status.configured ? (
        <p className="text-xs text-ink-600">
          {status.source === "user"
            ? "Chat is using your saved key for this provider. The key is encrypted and never displayed after saving."
            : "Chat is using the server default until you add your own key."}
        </p>
      ) : null}
      <div className="flex flex-wrap items-center gap-2">
        <label htmlFor={boxId} className="sr-only">
          {`${provider.label} API key`}
        </label>
        <input
          id={boxId}
          type={visible ? "text" : "password"}
          value={key}
          onChange={(event) => setKey(event.target.value)}
          placeholder={status.configured ? "Saved key hidden" : provider.placeholder}
          autoComplete="off"
          spellCheck={false}
          autoCorrect="off"
          autoCapitalize="off"
          className={`${INPUT} min-w-48 flex-1 font-mono`}
        />
        <button type="button" className={BUTTON} onClick={() => setVisible((v) => !v)}>
          {visible ? "Hide key" : "Show key"}
        </button>
        <button
          type="button"
          className={PRIMARY}
          disabled={save.isPending || key.trim() === "" || saved}
          onClick={submit}
        >
          {save.isPending ? "Saving..." : saved ? "Saved" : "Save"}
        </button>
        {status.source === "user" ? (
          <button
            type="button"
            className={BUTTON}
            disabled={save.isPending}
            onClick={() => save.mutate({ provider: provider.id, apiKey: null })}
          >
            Remove
          </button>
        ) : null}
      </div>
      {save.isError ? (
        <p role="alert" className="text-sm text-denied">
          {messageOf(save.error)}
        </p>
      ) : null}
    </article>
  );
}
