import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";
import { UI_ALIAS } from "./vite.config";

export default defineConfig({
  plugins: [react()],
  resolve: { alias: UI_ALIAS },
  test: {
    environment: "jsdom",
    globals: false,
    setupFiles: ["./test/setup.ts"],
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "../e2e/**", "e2e/**", "../dist/**"],
    restoreMocks: true,
    // The machine is shared; typing-driven component tests need headroom when it is busy.
    testTimeout: 30_000,
  },
});
