import { readFileSync, readdirSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { availableParallelism } from "node:os";
import { dirname, join, relative, resolve } from "node:path";
import { brotliCompressSync, constants as zlibConstants } from "node:zlib";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";

const require = createRequire(import.meta.url);

// The fonts' licence texts ship beside the fonts under fixed names; no page links them.
const licenceTexts: Record<string, string> = {
  "licenses/Geist-OFL.txt": "@fontsource/geist/package.json",
  "licenses/GeistMono-OFL.txt": "@fontsource/geist-mono/package.json",
};

function fontLicences(): Plugin {
  return {
    name: "ordelin-font-licences",
    apply: "build",
    generateBundle() {
      for (const [fileName, manifest] of Object.entries(licenceTexts)) {
        const source = readFileSync(join(dirname(require.resolve(manifest)), "LICENSE"));
        this.emitFile({ type: "asset", fileName, source });
      }
    },
  };
}

// The whole bundle, compressed file by file as the program embeds it, stays within this. About
// half is the font faces the style sheet declares (each face as .woff2 and .woff); most of the
// script is React, the rich-text editor (TipTap over ProseMirror) with its slash menu and markdown
// renderer, the animation library, and the date picker with its texts for every locale (the
// platform's own is known only when the program runs).
export const BUNDLE_BROTLI_LIMIT = 1000 * 1024;

function listFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? listFiles(path) : [path];
  });
}

// Fails the build when a script holds a character outside ASCII or the compressed total passes
// the limit.
function bundleBudget(): Plugin {
  let outDir = "dist";
  return {
    name: "ordelin-bundle-budget",
    apply: "build",
    configResolved(config) {
      outDir = resolve(config.root, config.build.outDir);
    },
    closeBundle() {
      let total = 0;
      for (const path of listFiles(outDir)) {
        const bytes = readFileSync(path);
        if (path.endsWith(".js") && bytes.some((byte) => byte > 0x7f)) {
          this.error(`${relative(outDir, path)} holds a character outside ASCII`);
        }
        total += brotliCompressSync(bytes, {
          params: { [zlibConstants.BROTLI_PARAM_QUALITY]: zlibConstants.BROTLI_MAX_QUALITY },
        }).length;
      }
      if (total > BUNDLE_BROTLI_LIMIT) {
        this.error(`the bundle is ${total} bytes compressed, over ${BUNDLE_BROTLI_LIMIT}`);
      }
    },
  };
}

export default defineConfig({
  // The page is served from the root of the app origin and asks for /assets/... itself.
  base: "/",
  plugins: [react(), tailwindcss(), fontLicences(), bundleBudget()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // One script bundle and one style sheet: the embedded asset table expects exactly those.
    rollupOptions: {
      output: {
        entryFileNames: "assets/[name].[hash].js",
        chunkFileNames: "assets/[name].[hash].js",
        assetFileNames: "assets/[name].[hash][extname]",
        hashCharacters: "hex",
        codeSplitting: false,
        // Every character outside ASCII written as an escape: a script that is ASCII throughout is
        // kept by the web view in one byte per character, and parses a fifth faster than one with a
        // single "…" in it, which turns the whole text into two bytes per character.
        charset: "ascii",
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    css: false,
    // Screens render slowly under jsdom on a small, busy machine; a timeout is no measure of speed here.
    testTimeout: 30_000,
    // Vitest keeps one core for itself by default, which on a two-core machine runs the files one
    // at a time.
    maxWorkers: availableParallelism(),
  },
});
