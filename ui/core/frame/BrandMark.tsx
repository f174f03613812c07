import { Link } from "react-router";
import { BRAND_INITIAL } from "../palette/palette";

/** Brand initial in an ink square, a violet full stop, the brand word and the context label. */
export function BrandMark() {
  return (
    <Link to="/" className="flex items-center gap-2">
      <span className="font-brand flex items-baseline text-[19px] leading-none text-ink-900">
        <span
          aria-hidden="true"
          className="inline-flex h-6 w-6 items-center justify-center rounded-[5px] bg-ink-900 text-[15px] text-ink-fill-foreground"
        >
          {BRAND_INITIAL.toLowerCase()}
        </span>
        <span aria-hidden="true" style={{ color: "#6D4AFF" }}>
          .
        </span>
        <span className="ml-1">merid</span>
      </span>
      <span className="hidden text-[11px] font-medium tracking-[0.14em] text-ink-500 uppercase md:inline">
        {" "}
        Intelligence
      </span>
      <span className="sr-only"> home</span>
    </Link>
  );
}
