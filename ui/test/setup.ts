import "@testing-library/jest-dom/vitest";
import { cleanup, configure } from "@testing-library/react";
import { afterEach } from "vitest";
import { resetMe } from "../core/session/me";

// jsdom has no ResizeObserver; the split panes only need it to exist.
if (typeof globalThis.ResizeObserver === "undefined") {
  globalThis.ResizeObserver = class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
}

// Lazily loaded surfaces are transformed on first use; on a busy machine that takes a while.
configure({ asyncUtilTimeout: 8000 });

afterEach(() => {
  cleanup();
  resetMe();
  window.localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});
