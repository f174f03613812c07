import { useEffect, useRef, useState } from "react";
import type { IssuedPersonalKey } from "@/admin/api/personalKeys";
import { BUTTON, PRIMARY } from "../console/Section";

/**
 * The one place a personal key's plaintext is shown. Closing it drops the token; nothing can
 * bring it back.
 */
export function OneTimeKeyPanel({
  issued,
  onDone,
}: {
  issued: IssuedPersonalKey;
  onDone: () => void;
}) {
  const [copyFailure, setCopyFailure] = useState<string | null>(null);
  const codex = issued.connection.codex ?? [];
  const panel = useRef<HTMLDivElement>(null);

  useEffect(() => {
    panel.current?.scrollIntoView?.({ block: "nearest", behavior: "smooth" });
  }, [issued]);

  const copy = async (text: string, failure: string) => {
    setCopyFailure(null);
    try {
      await navigator.clipboard.writeText(text);
    } catch {
      setCopyFailure(failure);
    }
  };

  return (
    <div
      ref={panel}
      role="region"
      aria-label="New personal key"
      className="flex flex-col gap-2 rounded-lg border border-partial bg-bg p-4"
    >
      <p className="text-sm font-semibold text-ink-900">Store this key now — it is shown once.</p>
      <code
        aria-label="Personal key"
        className="block select-all break-all rounded-md bg-bg px-3 py-2 font-mono text-sm text-ink-900"
      >
        {issued.token}
      </code>
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={BUTTON}
          onClick={() => void copy(issued.token, "Could not copy API key.")}
        >
          Copy key
        </button>
        {codex.length > 0 ? (
          <button
            type="button"
            className={BUTTON}
            onClick={() => void copy(codex.join("\n"), "Could not copy Codex setup.")}
          >
            Copy Codex setup
          </button>
        ) : null}
        <button type="button" className={PRIMARY} onClick={onDone}>
          I stored it
        </button>
      </div>
      {copyFailure ? (
        <p role="alert" className="text-sm text-denied">
          {copyFailure}
        </p>
      ) : null}
    </div>
  );
}
