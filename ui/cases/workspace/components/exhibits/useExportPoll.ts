import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState } from "react";
import {
  ExportUnavailableError,
  exhibitExportStatusQuery,
  type ExportStatusRecord,
} from "../../api/exhibitExport";
import {
  EXPORT_POLL_FIRST_MS,
  EXPORT_POLL_START,
  afterExportRead,
  type ExportPollState,
  type PollOutcome,
} from "../../utils/exportPoll";

/** Follows the case's export job while `active`; the schedule and health are in exportPoll. */
export function useExportPoll(caseId: number, jobId: string | undefined, active: boolean) {
  const client = useQueryClient();
  const [status, setStatus] = useState<ExportStatusRecord | null>(null);
  const [poll, setPoll] = useState<ExportPollState>(EXPORT_POLL_START);
  const [round, setRound] = useState(0);
  const [followed, setFollowed] = useState({ caseId, jobId });

  if (followed.caseId !== caseId || followed.jobId !== jobId) {
    setFollowed({ caseId, jobId });
    setStatus(null);
    setPoll(EXPORT_POLL_START);
  }

  useEffect(() => {
    if (!active || !jobId) return;
    let cancelled = false;
    let timer: ReturnType<typeof setTimeout> | undefined;
    let state = EXPORT_POLL_START;
    const read = async () => {
      let outcome: PollOutcome;
      try {
        const record = await client.fetchQuery(exhibitExportStatusQuery(caseId, jobId));
        if (cancelled) return;
        setStatus(record);
        outcome = { kind: "success", status: record.status };
      } catch (error) {
        if (cancelled) return;
        outcome =
          error instanceof ExportUnavailableError ? { kind: "unavailable" } : { kind: "failure" };
      }
      const next = afterExportRead(state, outcome);
      state = next.state;
      setPoll(next.state);
      if (next.nextMs !== null) timer = setTimeout(() => void read(), next.nextMs);
    };
    timer = setTimeout(() => void read(), EXPORT_POLL_FIRST_MS);
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [active, caseId, jobId, round, client]);

  const checkAgain = useCallback(() => {
    setPoll(EXPORT_POLL_START);
    setRound((r) => r + 1);
  }, []);
  return { status, health: poll.health, checkAgain };
}
