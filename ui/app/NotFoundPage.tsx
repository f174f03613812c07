import { Link, useLocation } from "react-router";

export function NotFoundPage() {
  const { pathname } = useLocation();
  return (
    <div className="mx-auto flex max-w-lg flex-col items-center gap-3 px-6 py-20 text-center">
      <h1 className="text-xl font-semibold text-ink-900">404 — Page not found</h1>
      <p className="font-mono text-sm break-all text-ink-500">{pathname}</p>
      <Link to="/cases" className="text-sm font-medium text-accent hover:text-accent-hover">
        Back to cases
      </Link>
    </div>
  );
}
