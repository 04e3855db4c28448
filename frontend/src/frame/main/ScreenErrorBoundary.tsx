import { Component, type ErrorInfo, type ReactNode } from "react";

interface Props {
  fallback?: ReactNode;
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

// Keeps one screen's failure inside its area: the rail, the header and the palette stay usable.
export class ScreenErrorBoundary extends Component<Props, State> {
  override state: State = { error: undefined, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  override componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error("screen failed:", error, info.componentStack);
  }

  override render(): ReactNode {
    if (!this.state.failed) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    return (
      <div
        role="alert"
        className="flex h-full flex-col items-center justify-center gap-2 p-6 text-center"
      >
        <p className="text-sm font-medium text-red-400">Something went wrong</p>
        <p className="max-w-md break-all font-mono text-xs text-neutral-500">
          {messageOf(this.state.error)}
        </p>
        <button
          type="button"
          className="mt-2 rounded-md bg-neutral-800 px-3 py-1 text-xs text-neutral-200 hover:bg-neutral-700"
          onClick={() => this.setState({ error: undefined, failed: false })}
        >
          Try again
        </button>
      </div>
    );
  }
}
