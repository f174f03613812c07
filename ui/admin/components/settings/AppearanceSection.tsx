import { useState } from "react";
import { chooseTheme } from "@/core/theme/chooseTheme";
import { currentTheme } from "@/core/theme/theme";
import { THEMES, type ThemeId } from "@/core/theme/themes";
import { Section } from "../console/Section";

/** Theme cards: a choice applies at once and is saved; only the last of quick choices is written. */
export function AppearanceSection() {
  const [shown, setShown] = useState<ThemeId>(currentTheme);

  const choose = (id: ThemeId) => {
    if (id === shown) return;
    void chooseTheme(id, shown);
    setShown(id);
  };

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
              className={`flex flex-col items-start gap-1 rounded-lg border p-3 text-left ${
                checked
                  ? "border-ink-900 bg-bg-muted"
                  : "border-paper-border-strong hover:bg-bg-hover"
              }`}
            >
              <span className="text-sm font-semibold text-ink-900">{theme.label}</span>
              <span className="text-xs text-ink-600">{theme.description}</span>
            </button>
          );
        })}
      </div>
    </Section>
  );
}
