import "@testing-library/jest-dom/vitest";
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { resetMe } from "../core/session/me";

afterEach(() => {
  cleanup();
  resetMe();
  window.localStorage.clear();
  document.documentElement.removeAttribute("data-theme");
});
