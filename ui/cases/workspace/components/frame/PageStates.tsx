import { Link } from "react-router";
import { buttonClass } from "../Card";

const backLink = (
  <Link to="/cases" className="text-sm font-medium text-accent hover:underline">
    Back to cases
  </Link>
);

/** No record and no answer because the browser is offline. */
export function OfflineState({ onRetry }: { onRetry: () => void }) {
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-2 px-6 py-20 text-center">
      <p className="font-display text-lg font-semibold text-ink-900">Waiting for connection…</p>
      <p className="text-sm text-ink-600">
        The browser reports no network. The case will load when it returns.
      </p>
      <button type="button" onClick={onRetry} className={`${buttonClass} mt-2`}>
        Retry now
      </button>
    </div>
  );
}

/** The record failed or is missing: not found, not on the viewer's access, or an error. */
export function FailedState({ error, onRetry }: { error: unknown; onRetry: () => void }) {
  const status = (error as { status?: unknown } | null)?.status;
  let body;
  if (!error || status === 404) {
    body = <h1 className="font-display text-lg font-semibold text-ink-900">Case not found</h1>;
  } else if (status === 403) {
    body = (
      <>
        <h1 className="font-display text-lg font-semibold text-ink-900">
          Not available on your access
        </h1>
        <p className="text-sm text-ink-600">
          Ask a case administrator if you believe this workspace should be available.
        </p>
      </>
    );
  } else {
    const message =
      error instanceof Error && error.message
        ? error.message
        : "The case endpoint did not return successfully.";
    body = (
      <>
        <h1 className="font-display text-lg font-semibold text-ink-900">
          This case failed to load
        </h1>
        <p className="text-sm text-ink-600">{message}</p>
        <button type="button" onClick={onRetry} className={`${buttonClass} mt-1`}>
          Retry
        </button>
      </>
    );
  }
  return (
    <div className="mx-auto flex max-w-md flex-col items-center gap-2 px-6 py-20 text-center">
      {body}
      <div className="mt-2">{backLink}</div>
    </div>
  );
}

/** Cached data shown while the browser is offline. */
export function OfflineBanner({ onRetry }: { onRetry: () => void }) {
  return (
    <div
      role="status"
      className="flex items-center justify-between gap-3 bg-partial/10 px-4 py-2 text-xs text-partial md:px-6"
    >
      <span>Showing saved case data while the browser is offline.</span>
      <button type="button" onClick={onRetry} className="font-semibold underline">
        Retry now
      </button>
    </div>
  );
}
