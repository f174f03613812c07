import { installPolyfills } from "../core/polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import "../core/styles.css";
import { createQueryClient } from "../core/queryClient";
import { markShellStart, reportShellPaint } from "../core/telemetry/paint";
import { restoreTheme } from "../core/theme/theme";

installPolyfills();
restoreTheme();
markShellStart();

const container = document.getElementById("root");
if (container) {
  createRoot(container).render(
    <StrictMode>
      <App client={createQueryClient()} />
    </StrictMode>,
  );
  reportShellPaint();
}
