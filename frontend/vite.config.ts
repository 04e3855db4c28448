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

// The web view reads the .woff2 faces only: the older .woff fallbacks the font packages list are
// taken out of every @font-face and left out of the bundle.
const WOFF_SOURCE =
  /,\s*url\((?:"[^"]*\.woff"|'[^']*\.woff'|[^)'"]*\.woff|"?data:font\/woff;[^)]*)\)\s*format\((?:"woff"|'woff')\)/g;

// The faces the first screen waits for (their Latin subsets) are asked for by the page itself
// before the script runs, so that waiting for them overlaps loading the script.
const PRELOADED_FACES = [/^assets\/geist-latin-(400|500|600)-normal\.[0-9a-f]+\.woff2$/];

// The whole bundle, compressed file by file as the program embeds it, stays within this. About a
// third is the font faces the style sheet declares; most of the script is React, the rich-text
// editor (TipTap over ProseMirror) with its slash menu and markdown renderer, and the animation
// library.
export const BUNDLE_BROTLI_LIMIT = 640 * 1024;

function woff2Only(): Plugin {
  return {
    name: "ordelin-woff2-only",
    apply: "build",
    enforce: "post",
    generateBundle(_options, bundle) {
      for (const [fileName, item] of Object.entries(bundle)) {
        if (fileName.endsWith(".woff")) {
          delete bundle[fileName];
        } else if (
          item.type === "asset" &&
          fileName.endsWith(".css") &&
          typeof item.source === "string"
        ) {
          item.source = item.source.replace(WOFF_SOURCE, "");
          if (/\.woff["')]/.test(item.source)) this.error(`${fileName} still names a .woff face`);
        }
      }
    },
  };
}

function fontPreloads(): Plugin {
  return {
    name: "ordelin-font-preloads",
    apply: "build",
    transformIndexHtml: {
      order: "post",
      handler(_html, context) {
        const faces = Object.keys(context.bundle ?? {}).filter((name) =>
          PRELOADED_FACES.some((face) => face.test(name)),
        );
        return faces.sort().map((name) => ({
          tag: "link",
          attrs: {
            rel: "preload",
            href: `/${name}`,
            as: "font",
            type: "font/woff2",
            crossorigin: "",
          },
          injectTo: "head-prepend" as const,
        }));
      },
    },
  };
}

function listFiles(folder: string): string[] {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? listFiles(path) : [path];
  });
}

// Fails the build when a .woff reaches the output or the compressed total passes the limit.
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
        if (path.endsWith(".woff")) this.error(`${relative(outDir, path)} is a .woff face`);
        total += brotliCompressSync(readFileSync(path), {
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
  plugins: [react(), tailwindcss(), fontLicences(), woff2Only(), fontPreloads(), bundleBudget()],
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
