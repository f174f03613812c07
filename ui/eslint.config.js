import js from "@eslint/js";
import importPlugin from "eslint-plugin-import";
import reactHooks from "eslint-plugin-react-hooks";
import globals from "globals";
import tseslint from "typescript-eslint";

const surfaces = [
  "cases/portfolio",
  "cases/workspace",
  "chat",
  "reports",
  "pipeline",
  "admin",
  "desktop",
];

export default tseslint.config(
  { ignores: ["node_modules", "public", "../dist", "dist"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    languageOptions: { ecmaVersion: 2022, globals: { ...globals.browser } },
    plugins: { "react-hooks": reactHooks, import: importPlugin },
    settings: { "import/resolver": { typescript: { project: "./tsconfig.json" } } },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_" }],
      "import/no-cycle": [
        "error",
        { ignoreExternal: true, allowUnsafeDynamicCyclicDependency: true },
      ],
      // A surface reaches another surface only through its index.ts; the shared kernel (core/)
      // reaches no surface and not the application shell (app/), and no surface reaches the shell.
      "import/no-restricted-paths": [
        "error",
        {
          zones: [
            ...surfaces.flatMap((target) =>
              surfaces
                .filter((from) => from !== target && !from.startsWith(`${target}/`))
                .map((from) => ({
                  target: `./${target}`,
                  from: `./${from}`,
                  except: ["./index.ts"],
                  message: "Import another surface only through its index.ts.",
                })),
            ),
            {
              target: "./core",
              from: ["./app", ...surfaces.map((s) => `./${s}`)],
              message: "core/ is the shared kernel: it imports no surface and not app/.",
            },
            ...surfaces.map((target) => ({
              target: `./${target}`,
              from: "./app",
              message: "A surface does not import the application shell.",
            })),
          ],
        },
      ],
    },
  },
  {
    files: ["vite.config.ts", "vitest.config.ts", "tools/**", "eslint.config.js"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
