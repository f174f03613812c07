import { useCallback, useState } from "react";
import { useCaseThread } from "@/chat";
import { OfflineUnavailable, useUnavailableOffline } from "@/core/frame/offline";
import { AccessPanel } from "../AccessPanel";
import { buttonClass } from "../Card";
import { ActivityThread } from "../overview/ActivityThread";
import { PinnedChips } from "./PinnedChips";

type GateState = "loading" | "offline" | "ready" | "restricted" | "unavailable" | "error";

/** The probe's verdict: a one-entry read tells whether this case's thread is reachable. */
export function gateStateOf(error: unknown): GateState {
  const status = (error as { status?: unknown })?.status;
  if (status === 403 || status === 404) return "restricted";
  if (status === 503) return "unavailable";
  return "error";
}

/** The case's correspondence, once the message service says it is available to this viewer. */
export function CorrespondenceGate({
  caseId,
  pinned,
  readOnly,
  onUnpin,
}: {
  caseId: number;
  pinned: readonly number[];
  readOnly: boolean;
  onUnpin: (id: number) => void;
}) {
  const probe = useCaseThread(caseId, 1);
  const offline = useUnavailableOffline(probe);
  // The thread itself can still be refused after the probe passed.
  const [deniedCase, setDeniedCase] = useState<number | null>(null);
  const deny = useCallback(() => setDeniedCase(caseId), [caseId]);
  const state: GateState =
    deniedCase === caseId
      ? "restricted"
      : offline
        ? "offline"
        : probe.isPending
          ? "loading"
          : probe.isError
            ? gateStateOf(probe.error)
            : "ready";

  switch (state) {
    case "loading":
      return (
        <p role="status" className="text-sm text-ink-500">
          Loading correspondence…
        </p>
      );
    case "offline":
      return <OfflineUnavailable />;
    case "restricted":
      return <AccessPanel />;
    case "unavailable":
      return (
        <div className="rounded-lg bg-bg-muted p-4 text-sm">
          <p className="font-semibold text-ink-900">Correspondence is not provisioned</p>
          <p className="mt-1 text-ink-600">
            This environment has not enabled the case-message service.
          </p>
        </div>
      );
    case "error":
      return (
        <div role="alert" className="rounded-lg bg-denied-faint p-4 text-sm">
          <p className="font-semibold text-denied">Correspondence could not load</p>
          <p className="mt-1 text-ink-700">
            The case remains available. Retry this workspace when the connection is ready.
          </p>
          <button
            type="button"
            onClick={() => void probe.refetch()}
            className={`${buttonClass} mt-2`}
          >
            Retry
          </button>
        </div>
      );
    default:
      return (
        <div className="flex flex-col gap-3">
          <PinnedChips docs={pinned} onUnpin={onUnpin} />
          <ActivityThread
            caseId={caseId}
            pinned={pinned}
            readOnly={readOnly}
            onAccessDenied={deny}
          />
        </div>
      );
  }
}
