import { useEffect } from "react";
import { useLocation, useNavigationType } from "react-router";
import { afterTwoFrames } from "./paint";
import { nowMs, recordPerf } from "./perf";

/** Records "route.paint" two frames after every location change; a newer change cancels it. */
export function RoutePaintProbe() {
  const location = useLocation();
  const navigationType = useNavigationType();
  useEffect(() => {
    const start = nowMs();
    return afterTwoFrames(() =>
      recordPerf(
        "route.paint",
        start,
        {
          path: location.pathname,
          has_search: location.search.length > 1,
          navigation_type: navigationType,
        },
        { always: true },
      ),
    );
  }, [location.key, location.pathname, location.search, navigationType]);
  return null;
}
