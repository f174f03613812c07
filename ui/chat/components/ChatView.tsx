import { SurfacePlaceholder } from "../../core/frame/SurfacePlaceholder";

export function ChatView() {
  return <SurfacePlaceholder name="Chat" />;
}
