import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

const require = createRequire(import.meta.url);

// The fonts' licence texts ship beside the fonts under fixed names; no page links them.
const licenceTexts: Record<string, string> = {
  'licenses/Geist-OFL.txt': '@fontsource/geist/package.json',
  'licenses/GeistMono-OFL.txt': '@fontsource/geist-mono/package.json',
};

function fontLicences(): Plugin {
  return {
    name: 'ordelin-font-licences',
    apply: 'build',
    generateBundle() {
      for (const [fileName, manifest] of Object.entries(licenceTexts)) {
        const source = readFileSync(join(dirname(require.resolve(manifest)), 'LICENSE'));
        this.emitFile({ type: 'asset', fileName, source });
      }
    },
  };
}

export default defineConfig({
  // The page is served from the root of the app origin and asks for /assets/... itself.
  base: '/',
  plugins: [react(), tailwindcss(), fontLicences()],
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // One script bundle and one style sheet: the embedded asset table expects exactly those.
    rollupOptions: {
      output: {
        entryFileNames: 'assets/[name].[hash].js',
        chunkFileNames: 'assets/[name].[hash].js',
        assetFileNames: 'assets/[name].[hash][extname]',
        hashCharacters: 'hex',
        codeSplitting: false,
      },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['./src/test/setup.ts'],
    include: ['src/**/*.test.{ts,tsx}'],
    css: false,
    // Screens render slowly under jsdom on a small, busy machine; a timeout is no measure of speed here.
    testTimeout: 30_000,
  },
});
