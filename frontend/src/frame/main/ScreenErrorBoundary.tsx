import { Component, type ErrorInfo, type ReactNode } from "react";
import { errorText } from "../data/errorText";
import { LoadFailure } from "../shared/LoadFailure";

interface Props {
  fallback?: ReactNode;
  children: ReactNode;
}

interface State {
  error: unknown;
  failed: boolean;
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
      <LoadFailure
        screen
        title="Something went wrong"
        reason={errorText(this.state.error)}
        onRetry={() => this.setState({ error: undefined, failed: false })}
      />
    );
  }
}
