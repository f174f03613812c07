import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { SESSION_KEY, hasSession, readSession, saveSession, useHasSession } from "./sessionStore";

function Flag() {
  return <p>{useHasSession() ? "signed in" : "signed out"}</p>;
}

/** What another window of the same origin does: writes storage, then the browser fires "storage". */
function writeFromAnotherWindow(value: string | null) {
  if (value === null) window.localStorage.removeItem(SESSION_KEY);
  else window.localStorage.setItem(SESSION_KEY, value);
  window.dispatchEvent(new StorageEvent("storage", { key: SESSION_KEY, newValue: value }));
}

describe("session store", () => {
  it("sees a session saved and removed by another window", () => {
    render(<Flag />);
    expect(screen.getByText("signed out")).toBeInTheDocument();
    act(() => writeFromAnotherWindow(JSON.stringify({ access_token: "a" })));
    expect(screen.getByText("signed in")).toBeInTheDocument();
    act(() => writeFromAnotherWindow(null));
    expect(screen.getByText("signed out")).toBeInTheDocument();
  });

  it("re-renders on a save in this window", () => {
    render(<Flag />);
    act(() => saveSession({ refresh_token: "r" }));
    expect(screen.getByText("signed in")).toBeInTheDocument();
  });

  it.each([
    ["unparsable text", "{not json"],
    ["a JSON array", "[1]"],
    ["a record without tokens", '{"user":{"id":1}}'],
  ])("treats %s as no session and leaves it stored", (_name, raw) => {
    window.localStorage.setItem(SESSION_KEY, raw);
    expect(hasSession()).toBe(false);
    expect(window.localStorage.getItem(SESSION_KEY)).toBe(raw);
  });

  it("keeps fields it does not read", () => {
    saveSession({ access_token: "a", token_type: "bearer", user: { id: "3" } });
    expect(readSession()).toEqual({ access_token: "a", token_type: "bearer", user: { id: "3" } });
  });
});
