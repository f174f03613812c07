import { SurfacePlaceholder } from "@/core/frame/SurfacePlaceholder";

export function AdminConsoleView() {
  return <SurfacePlaceholder name="Administration" />;
}
