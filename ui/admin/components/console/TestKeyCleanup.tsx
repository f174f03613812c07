import { useState } from "react";
import { toast } from "sonner";
import { useRevokeUnusedTestKeys, useUnusedTestKeys } from "../../api/testKeyCleanup";
import { cleanupOutcome, cleanupTexts } from "../../utils/keyTexts";
import { messageOf } from "../../utils/messageOf";
import { ARMED, BUTTON } from "./Section";

/** One step to switch off the never-used keys that automated test runs left behind. */
export function TestKeyCleanup() {
  const preview = useUnusedTestKeys();
  const cleanup = useRevokeUnusedTestKeys();
  const [armed, setArmed] = useState(false);
  const n = preview.data?.qualifying_count ?? 0;
  if (!preview.data || n === 0) return null;
  const texts = cleanupTexts(n);

  const run = async () => {
    if (!armed) {
      setArmed(true);
      return;
    }
    if (cleanup.isPending) return;
    try {
      const { revoked_count } = await cleanup.mutateAsync();
      toast.success(cleanupOutcome(revoked_count));
    } catch (error) {
      toast.error(`Could not clean up test keys: ${messageOf(error)}`);
    } finally {
      setArmed(false);
    }
  };

  return (
    <div
      role="region"
      aria-label="Unused test keys"
      className="flex flex-col gap-2 rounded-lg border border-partial/40 bg-partial/5 p-3"
    >
      <p className="text-sm text-ink-800">{texts.summary}</p>
      <p className="text-xs text-ink-600">
        Only keys that are unused, unassigned to any firm, and named like test keys are included —
        keys you or a client are actually using are left alone. Switching a key off stops it working
        immediately but keeps its billing record, and it can be turned back on if it turns out to be
        needed.
      </p>
      <div className="flex flex-wrap gap-1.5">
        <button
          type="button"
          className={armed ? ARMED : BUTTON}
          disabled={cleanup.isPending}
          onClick={() => void run()}
        >
          {cleanup.isPending ? "Switching off…" : armed ? texts.confirm : texts.button}
        </button>
        {armed && !cleanup.isPending ? (
          <button type="button" className={BUTTON} onClick={() => setArmed(false)}>
            Cancel
          </button>
        ) : null}
      </div>
    </div>
  );
}
