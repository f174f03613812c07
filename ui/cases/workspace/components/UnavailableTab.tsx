/** The body of a tab whose panel this build does not carry yet. */
export function UnavailableTab({ tab }: { tab: string }) {
  return (
    <div className="rounded-xl border border-dashed border-paper-border-strong bg-bg-muted p-8 text-center">
      <p className="font-display font-semibold text-ink-900">{`${tab} is not available yet`}</p>
      <p className="mt-1 text-sm text-ink-600">
        This tab is not part of this build. The rest of the case page works as usual.
      </p>
    </div>
  );
}
