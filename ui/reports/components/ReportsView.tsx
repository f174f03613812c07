import { SurfacePlaceholder } from "@/core/frame/SurfacePlaceholder";

export function ReportsView() {
  return <SurfacePlaceholder name="Reports" />;
}
