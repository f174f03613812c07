import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { queryKeys } from "@/core/queryKeys";
import {
  fetchCaseStatus,
  useStartCaseBriefing,
  useStartCaseExtraction,
  type CaseStatus,
} from "../api/caseIntelligence";
import {
  BRIEFING_POLL_MS,
  NO_UPDATE,
  UPDATE_POLL_MS,
  baselineOf,
  briefingPollStep,
  startOutcome,
  updateButtonView,
  updatePollStep,
  type UpdateJob,
  type UpdateStatus,
} from "../utils/intelligenceUpdate";

/** The case page's intelligence jobs: the update it follows and the briefing it waits for. */
export interface CaseIntelligence {
  updateStatus: UpdateStatus;
  extracting: boolean;
  generating: boolean;
  /** Why the last briefing request or generation failed; null otherwise. */
  briefingError: string | null;
  /** An update or a briefing runs. */
  busy: boolean;
  /** The last update did not start. */
  failed: boolean;
  /** The update button's press: dismisses a finished status, else starts an update. */
  pressUpdate: () => void;
  startUpdate: () => void;
  dismiss: () => void;
  regenerateBriefing: () => void;
}

/**
 * Owns one case's intelligence update (start lock, job, 6-second following within 60 polls) and
 * briefing generation (6-second wait for the new briefing within 60 polls). Both timers end when
 * their job ends or the page leaves the case.
 */
export function useCaseIntelligence(caseId: number): CaseIntelligence {
  const client = useQueryClient();
  const extract = useStartCaseExtraction(caseId);
  const brief = useStartCaseBriefing(caseId);
  const [updateStatus, setUpdateStatus] = useState<UpdateStatus>(NO_UPDATE);
  const [extracting, setExtracting] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [briefingError, setBriefingError] = useState<string | null>(null);

  const startLock = useRef(false);
  const job = useRef<UpdateJob | null>(null);
  const updateTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const briefingTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  // Bumped when the page leaves a case or a job is replaced: answers of older runs are dropped.
  const updateRun = useRef(0);
  const briefingRun = useRef(0);
  const running = useRef({ extracting: false, generating: false });
  running.current = { extracting, generating };

  const readStatus = useCallback(
    (workflowId?: string) =>
      client.fetchQuery({
        queryKey: queryKeys.caseStatus(caseId, workflowId),
        queryFn: () => fetchCaseStatus(caseId, workflowId),
        staleTime: 0,
        retry: false,
      }),
    [client, caseId],
  );
  const refetchCase = useCallback(
    () => void client.refetchQueries({ queryKey: queryKeys.case(caseId) }),
    [client, caseId],
  );
  const reloadSinceBriefing = useCallback(
    () => void client.invalidateQueries({ queryKey: queryKeys.newSinceBriefing(caseId) }),
    [client, caseId],
  );

  const stopUpdate = useCallback(() => {
    if (updateTimer.current) clearTimeout(updateTimer.current);
    updateTimer.current = null;
    updateRun.current += 1;
  }, []);
  const stopBriefing = useCallback(() => {
    if (briefingTimer.current) clearTimeout(briefingTimer.current);
    briefingTimer.current = null;
    briefingRun.current += 1;
  }, []);

  useEffect(
    () => () => {
      stopUpdate();
      stopBriefing();
      startLock.current = false;
      job.current = null;
      setUpdateStatus(NO_UPDATE);
      setExtracting(false);
      setGenerating(false);
      setBriefingError(null);
    },
    [caseId, stopUpdate, stopBriefing],
  );

  const follow = useCallback(
    (followed: UpdateJob) => {
      stopUpdate();
      const run = updateRun.current;
      let poll = 0;
      let lastPending: number | null = followed.pendingDocs;
      const tick = async () => {
        poll += 1;
        let answer: CaseStatus | null = null;
        try {
          answer = await readStatus(followed.workflowId);
        } catch {
          answer = null;
        }
        if (run !== updateRun.current) return;
        const step = updatePollStep(followed, poll, answer, lastPending);
        lastPending = step.lastPending;
        if (step.status) setUpdateStatus(step.status);
        if (!step.stop) {
          updateTimer.current = setTimeout(() => void tick(), UPDATE_POLL_MS);
          return;
        }
        updateTimer.current = null;
        job.current = null;
        setExtracting(false);
        if (step.refetchCase) refetchCase();
        if (step.reloadSinceBriefing) reloadSinceBriefing();
      };
      updateTimer.current = setTimeout(() => void tick(), UPDATE_POLL_MS);
    },
    [readStatus, refetchCase, reloadSinceBriefing, stopUpdate],
  );

  const startUpdate = useCallback(() => {
    if (startLock.current || running.current.extracting || running.current.generating) return;
    startLock.current = true;
    setUpdateStatus(NO_UPDATE);
    setExtracting(true);
    const run = updateRun.current;
    void (async () => {
      try {
        let baselineStatus: CaseStatus | null = null;
        try {
          baselineStatus = await readStatus();
        } catch {
          baselineStatus = null;
        }
        let answer = null;
        try {
          answer = await extract.mutateAsync();
        } catch {
          answer = null;
        }
        if (run !== updateRun.current) return;
        const outcome = startOutcome(baselineOf(baselineStatus), answer);
        setUpdateStatus(outcome.status);
        job.current = outcome.job;
        if (outcome.job) follow(outcome.job);
        else setExtracting(false);
      } finally {
        startLock.current = false;
      }
    })();
  }, [extract, follow, readStatus]);

  const dismiss = useCallback(() => setUpdateStatus(NO_UPDATE), []);

  const pressUpdate = useCallback(() => {
    if (updateButtonView(updateStatus).dismissible) dismiss();
    else startUpdate();
  }, [updateStatus, dismiss, startUpdate]);

  const regenerateBriefing = useCallback(() => {
    if (running.current.extracting || running.current.generating) return;
    stopBriefing();
    const run = briefingRun.current;
    setGenerating(true);
    setBriefingError(null);
    let poll = 0;
    const end = (error: string | null) => {
      stopBriefing();
      setGenerating(false);
      setBriefingError(error);
    };
    const tick = async () => {
      poll += 1;
      let answer: CaseStatus | null = null;
      try {
        answer = await readStatus();
      } catch {
        answer = null;
      }
      if (run !== briefingRun.current) return;
      const step = briefingPollStep(poll, answer);
      if (!step.stop) {
        briefingTimer.current = setTimeout(() => void tick(), BRIEFING_POLL_MS);
        return;
      }
      end(step.error);
      if (step.refetchCase) {
        refetchCase();
        reloadSinceBriefing();
      }
    };
    briefingTimer.current = setTimeout(() => void tick(), BRIEFING_POLL_MS);
    brief.mutateAsync().catch((error: unknown) => {
      if (run !== briefingRun.current) return;
      end(error instanceof Error ? error.message : String(error));
    });
  }, [brief, readStatus, refetchCase, reloadSinceBriefing, stopBriefing]);

  return {
    updateStatus,
    extracting,
    generating,
    briefingError,
    busy: extracting || generating,
    failed: updateStatus.kind === "error",
    pressUpdate,
    startUpdate,
    dismiss,
    regenerateBriefing,
  };
}
