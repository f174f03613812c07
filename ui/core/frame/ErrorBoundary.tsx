import { AlertTriangle } from "lucide-react";
import { Component, type ErrorInfo, type ReactNode } from "react";

interface State {
  error: Error | null;
}

interface Props {
  children: ReactNode;
  /**
   * A caught failure belongs to the place it happened: when this value changes (the route's path),
   * the boundary drops the error and renders its children afresh. Healthy children are not
   * remounted by a change.
   */
  resetKey?: string;
}

/** Contains a surface's render failure so the rest of the frame stays usable. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null };

  componentDidUpdate(previous: Props): void {
    if (this.state.error && previous.resetKey !== this.props.resetKey) {
      this.setState({ error: null });
    }
  }

  static getDerivedStateFromError(error: unknown): State {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  componentDidCatch(error: Error, info: ErrorInfo): void {
    console.error("ErrorBoundary caught:", error, info.componentStack);
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return (
      <div
        role="alert"
        className="mx-auto flex max-w-lg flex-col items-center gap-3 px-6 py-16 text-center"
      >
        <AlertTriangle aria-hidden="true" className="h-8 w-8 text-partial" />
        <h2 className="text-lg font-semibold text-ink-900">Something went wrong</h2>
        <p className="text-sm text-ink-600">{error.message || "An unexpected error occurred"}</p>
        <button
          type="button"
          onClick={() => window.location.reload()}
          className="rounded-md bg-ink-900 px-4 py-2 text-sm font-medium text-ink-fill-foreground hover:opacity-90"
        >
          Reload
        </button>
      </div>
    );
  }
}
