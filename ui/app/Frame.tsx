import { useEffect } from "react";
import { RoutePaintProbe } from "../core/telemetry/RoutePaintProbe";
import { adoptServerTheme } from "../core/theme/serverTheme";
import { AppRoutes } from "./AppRoutes";

/** The signed-in application: reads the server theme once and probes route paints. */
export function Frame() {
  useEffect(() => {
    void adoptServerTheme();
  }, []);
  return (
    <>
      <RoutePaintProbe />
      <AppRoutes />
    </>
  );
}
