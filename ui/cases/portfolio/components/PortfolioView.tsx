import { SurfacePlaceholder } from "../../../core/frame/SurfacePlaceholder";

export function PortfolioView() {
  return <SurfacePlaceholder name="Portfolio" />;
}
