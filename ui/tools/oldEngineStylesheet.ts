import type { Plugin } from "vite";
import { fadedColourFallbacks } from "./fadedColourFallbacks";
import { flattenCascadeLayers } from "./flattenCascadeLayers";
import { individualTransformFallbacks } from "./individualTransforms";

/** The build's stylesheet steps for the desktop web view (Chromium 102), in the order applied. */
export function forOldEngine(css: string): string {
  return individualTransformFallbacks(fadedColourFallbacks(flattenCascadeLayers(css)));
}

/**
 * Applies {@link forOldEngine} to every stylesheet of the build; `tools/oldEngineCss.ts` lists
 * what the result may still not contain.
 */
export function oldEngineStylesheet(): Plugin {
  return {
    name: "merid-old-engine-stylesheet",
    apply: "build",
    enforce: "post",
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) {
        if (
          file.type === "asset" &&
          file.fileName.endsWith(".css") &&
          typeof file.source === "string"
        ) {
          file.source = forOldEngine(file.source);
        }
      }
    },
  };
}
