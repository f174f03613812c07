import { SurfacePlaceholder } from "../../../core/frame/SurfacePlaceholder";

export function CaseWorkspaceView() {
  return <SurfacePlaceholder name="Case workspace" />;
}
