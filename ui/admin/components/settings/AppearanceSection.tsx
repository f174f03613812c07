import { useSyncExternalStore } from "react";
import { CircleCheck } from "lucide-react";
import { chooseTheme } from "@/core/theme/chooseTheme";
import { currentTheme } from "@/core/theme/theme";
import { THEMES, type ThemeId } from "@/core/theme/themes";
import { Section } from "../console/Section";

/** Follows the applied theme, whoever applies it (this page, or the preferences read at start). */
function subscribeToTheme(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  return () => observer.disconnect();
}

/** Theme cards: a choice applies at once and is saved; of quick choices only the last is written. */
export function AppearanceSection() {
  const shown = useSyncExternalStore(subscribeToTheme, currentTheme);
  const choose = (id: ThemeId) => void chooseTheme(id, shown);

  return (
    <Section title="Appearance">
      <div role="radiogroup" aria-label="Theme" className="grid gap-3 sm:grid-cols-2">
        {THEMES.map((theme) => {
          const checked = theme.id === shown;
          return (
            <button
              key={theme.id}
              type="button"
              role="radio"
              aria-checked={checked}
              onClick={() => choose(theme.id)}
              className={`flex flex-col items-start gap-1 rounded-lg border bg-bg p-3 text-left ${
                checked
                  ? "border-ink-900 ring-1 ring-ink-900"
                  : "border-paper-border-strong hover:bg-bg-hover"
              }`}
            >
              <span className="flex w-full items-center justify-between gap-2 text-sm font-semibold text-ink-900">
                {theme.label}
                {checked ? <CircleCheck aria-hidden className="h-4 w-4 shrink-0" /> : null}
              </span>
              <span className="text-xs text-ink-600">{theme.description}</span>
            </button>
          );
        })}
      </div>
    </Section>
  );
}
