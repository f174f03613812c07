export function BetaChip() {
  return (
    <span className="rounded bg-bg-tint px-1.5 py-0.5 text-[10px] font-semibold tracking-wide text-ink-600 normal-case">
      Beta
    </span>
  );
}
