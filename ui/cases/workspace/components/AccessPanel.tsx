/** The panel of a mode or page the viewer's access does not reach. */
export function AccessPanel() {
  return (
    <div className="rounded-lg bg-bg-muted p-4 text-sm">
      <p className="font-semibold text-ink-900">Not available on your access</p>
      <p className="mt-1 text-ink-600">
        Ask a case administrator if you believe this workspace should be available.
      </p>
    </div>
  );
}
