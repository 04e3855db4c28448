// The front end's folders and the order they build on one another, held by the lint.
//
// At the bottom three shared layers, each using only those below it: `frame` (the bridge to the
// core, data access, navigation, shared pieces, themes), then `controls`, then `editor`. Above them
// the feature folders, which plug into the editor and the frame through registries and may use one
// another, never around a circle. At the top the composition root (`app/`, `App.tsx`, `main.tsx`),
// which fills the registries and which nothing imports. Tests and test fakes may reach wherever
// they need to.

import { readFileSync, readdirSync, statSync } from "node:fs";
import { dirname, join, relative, resolve, sep } from "node:path";
import { fileURLToPath } from "node:url";

export const SHARED_LAYERS = ["frame", "controls", "editor"];
export const FEATURES = [
  "tasks",
  "wiki",
  "meetings",
  "people",
  "topics",
  "deadlines",
  "reminders",
  "standups",
  "projects",
  "home",
  "overview",
  "settings",
  "attachments",
  "linkpreview",
  "migration",
];
export const ROOT = "app";

const SOURCE = join(dirname(fileURLToPath(import.meta.url)), "src");
export const TEST_FILES = ["src/**/*.test.{ts,tsx}", "src/**/testing/**", "src/test/**"];

const isTest = (path) => /\.test\.tsx?$/.test(path) || /(^|\/)(testing|test)\//.test(path);

function isFolder(path) {
  try {
    return statSync(path).isDirectory();
  } catch {
    return false;
  }
}

/** The folder of `src` a path lies in; the files at the top belong to the composition root. */
function folderOf(path) {
  const inside = relative(SOURCE, path);
  if (inside.startsWith("..")) return null;
  const parts = inside.split(sep);
  if (parts.length > 1) return parts[0];
  // A folder named alone (its index) is that folder; a file at the top is the root's.
  return isFolder(path) ? parts[0] : ROOT;
}

const SPECIFIERS =
  /(?:^|[\s;}])(?:import|export)\s[^'"]*?from\s*["']([^"']+)["']|\bimport\s*\(\s*["']([^"']+)["']\s*\)|(?:^|[\s;])import\s*["']([^"']+)["']/g;

function sourceFiles(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) return sourceFiles(path);
    return /\.tsx?$/.test(name) ? [path] : [];
  });
}

/** Folder -> the folders its code (not its tests) imports. */
function folderGraph() {
  const graph = new Map();
  for (const file of sourceFiles(SOURCE)) {
    if (isTest(relative(SOURCE, file))) continue;
    const from = folderOf(file);
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(SPECIFIERS)) {
      const specifier = match[1] ?? match[2] ?? match[3];
      if (!specifier.startsWith(".")) continue;
      const to = folderOf(resolve(dirname(file), specifier));
      if (to === null || to === from) continue;
      if (!graph.has(from)) graph.set(from, new Set());
      graph.get(from).add(to);
    }
  }
  return graph;
}

/** A shortest way from `start` to `goal` along the graph's edges, or null. */
function pathBetween(graph, start, goal) {
  const previous = new Map([[start, null]]);
  const queue = [start];
  while (queue.length > 0) {
    const folder = queue.shift();
    if (folder === goal) {
      const path = [];
      for (let at = goal; at !== null; at = previous.get(at)) path.unshift(at);
      return path;
    }
    for (const next of graph.get(folder) ?? []) {
      if (!previous.has(next)) {
        previous.set(next, folder);
        queue.push(next);
      }
    }
  }
  return null;
}

let cachedGraph = null;

const noFolderCycle = {
  meta: {
    type: "problem",
    docs: { description: "forbids imports that close a circle between the folders of src" },
    schema: [],
    messages: {
      cycle: "{{from}} imports {{to}}, which leads back to it: {{path}}",
    },
  },
  create(context) {
    const filename = context.filename;
    const from = folderOf(filename);
    if (from === null || isTest(relative(SOURCE, filename))) return {};
    // Built once per lint run from the files on disk, the tests left out.
    cachedGraph ??= folderGraph();
    const check = (node) => {
      const specifier = node.source?.value;
      if (typeof specifier !== "string" || !specifier.startsWith(".")) return;
      const to = folderOf(resolve(dirname(filename), specifier));
      if (to === null || to === from) return;
      const back = pathBetween(cachedGraph, to, from);
      if (back) {
        context.report({
          node: node.source,
          messageId: "cycle",
          data: { from, to, path: [from, ...back].join(" -> ") },
        });
      }
    };
    return {
      ImportDeclaration: check,
      ExportNamedDeclaration: check,
      ExportAllDeclaration: check,
      ImportExpression: check,
    };
  },
};

export const layersPlugin = { rules: { "no-folder-cycle": noFolderCycle } };

const folderPattern = (folders) => `^(\\.\\./)+(${folders.join("|")})(/|$)`;
const rootPattern = `^(\\.\\./)+(${ROOT}(/|$)|App$|main$)`;

/** `no-restricted-imports` for the code of one folder: what it may not import. */
function restricted(folders, message) {
  return [
    "error",
    {
      patterns: [
        ...(folders.length > 0 ? [{ regex: folderPattern(folders), message }] : []),
        { regex: rootPattern, message: "Nothing imports the composition root." },
      ],
    },
  ];
}

/** The flat-config entries that hold the layering. */
export function layerRules() {
  const entries = SHARED_LAYERS.map((layer, index) => ({
    files: [`src/${layer}/**/*.{ts,tsx}`],
    ignores: TEST_FILES,
    rules: {
      "no-restricted-imports": restricted(
        [...SHARED_LAYERS.slice(index + 1), ...FEATURES],
        `${layer} uses only ${
          index === 0 ? "itself" : SHARED_LAYERS.slice(0, index).join(" and ")
        }: what a feature brings reaches it through a registry.`,
      ),
    },
  }));
  entries.push({
    files: FEATURES.map((feature) => `src/${feature}/**/*.{ts,tsx}`),
    ignores: TEST_FILES,
    rules: { "no-restricted-imports": restricted([], "") },
  });
  entries.push({
    files: ["src/**/*.{ts,tsx}"],
    ignores: TEST_FILES,
    plugins: { layers: layersPlugin },
    rules: { "layers/no-folder-cycle": "error" },
  });
  return entries;
}
