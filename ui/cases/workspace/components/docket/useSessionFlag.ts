import { useCallback, useState } from "react";

function readFlag(key: string): boolean {
  try {
    return window.sessionStorage.getItem(key) === "1";
  } catch {
    return false;
  }
}

/** A flag kept for the browser session under `key` (value "1"); unreadable storage keeps none. */
export function useSessionFlag(key: string): [boolean, () => void] {
  const [set, setSet] = useState<{ key: string; value: boolean }>(() => ({
    key,
    value: readFlag(key),
  }));
  const value = set.key === key ? set.value : readFlag(key);
  if (set.key !== key) setSet({ key, value });
  const raise = useCallback(() => {
    try {
      window.sessionStorage.setItem(key, "1");
    } catch {
      // the flag still holds for this view
    }
    setSet({ key, value: true });
  }, [key]);
  return [value, raise];
}
