import { useCallback, useEffect, useRef, useState } from "react";
import { useRunReport } from "../api/runReport";
import type { ReportRun } from "../types";
import { runErrorMessage } from "../utils/reportTable";

interface RunState {
  run: ReportRun | null;
  error: string | null;
  running: boolean;
}

const IDLE: RunState = { run: null, error: null, running: false };

/**
 * The run of the selected template. Every start and every reset takes a new generation number;
 * an answer that arrives under an older one (another template was picked, or the page closed)
 * is dropped.
 */
export function useReportRun() {
  const { mutateAsync } = useRunReport();
  const generation = useRef(0);
  const [state, setState] = useState<RunState>(IDLE);

  useEffect(
    () => () => {
      generation.current += 1;
    },
    [],
  );

  const start = useCallback(
    (templateId: string) => {
      const mine = ++generation.current;
      setState({ run: null, error: null, running: true });
      mutateAsync({ templateId }).then(
        (run) => {
          if (mine === generation.current) setState({ run, error: null, running: false });
        },
        (error: unknown) => {
          if (mine === generation.current) {
            setState({ run: null, error: runErrorMessage(error), running: false });
          }
        },
      );
    },
    [mutateAsync],
  );

  const reset = useCallback(() => {
    generation.current += 1;
    setState(IDLE);
  }, []);

  return { ...state, start, reset };
}
