import { installPolyfills } from "./polyfills";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { App } from "./App";
import "./styles.css";
import { createQueryClient } from "./queryClient";
import { markShellStart, reportShellPaint } from "./telemetry/paint";
import { restoreTheme } from "./theme/theme";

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
