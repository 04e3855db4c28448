import { fileURLToPath } from "node:url";
import react from "@vitejs/plugin-react";
import { defineConfig } from "vitest/config";

const here = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: here,
  plugins: [react()],
  test: {
    environment: "jsdom",
    setupFiles: ["./setup.ts"],
    benchmark: { include: ["*.bench.tsx"] },
  },
});
