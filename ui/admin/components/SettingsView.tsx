import { SurfacePlaceholder } from "@/core/frame/SurfacePlaceholder";

export function SettingsView() {
  return <SurfacePlaceholder name="Account settings" />;
}
