import type { ReactNode } from "react";

export function CardGrid({
  children,
  stacked = false,
}: {
  children: ReactNode;
  stacked?: boolean;
}) {
  return (
    <div
      className="grid gap-3"
      data-shape={stacked ? "column" : "grid"}
      style={{
        gridTemplateColumns: stacked ? "minmax(0, 1fr)" : "repeat(auto-fill, minmax(220px, 1fr))",
      }}
    >
      {children}
    </div>
  );
}
