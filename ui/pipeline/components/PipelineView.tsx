import { SurfacePlaceholder } from "@/core/frame/SurfacePlaceholder";

export function PipelineView() {
  return <SurfacePlaceholder name="Pipeline" />;
}
