import { StrictMode } from "react";
import { QueryClientProvider } from "@tanstack/react-query";
import { queryClient } from "./frame/data";
import { MigrationGate } from "./app/MigrationGate";

/** The whole tree: the one query client around the migration gate, which opens the main frame. */
export default function App() {
  return (
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <MigrationGate />
      </QueryClientProvider>
    </StrictMode>
  );
}
