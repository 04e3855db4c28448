// What the window benchmarks share: seeding many records through the page, timing a click to a
// drawn frame, the web process's memory and the printed pairs of medians.
import { readFile, readdir } from "node:fs/promises";
import { nextFrames, waitFor } from "./lib.mjs";

const PARAGRAPH = "urn:qd:node:rtt:paragraph";
const TEXT = "urn:qd:node:rtt:text";

export const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Many calls in the page at once, `parallel` at a time, each made by `make(i)`; answers in order.
export async function invokeMany(browser, calls, parallel = 16) {
  return browser
    .executeAsync(
      (list, width, done) => {
        (async () => {
          const answers = new Array(list.length);
          let next = 0;
          const worker = async () => {
            while (next < list.length) {
              const at = next++;
              answers[at] = await window.__ordelin.invoke(
                list[at][0],
                list[at][1],
              );
            }
          };
          await Promise.all(Array.from({ length: width }, worker));
          done({ ok: answers });
        })().catch((err) => done({ err: String(err) }));
      },
      calls,
      parallel,
    )
    .then((answer) => {
      if (answer.err) throw new Error(answer.err);
      return answer.ok;
    });
}

// Clicks the element `selector` whose name or text begins with `name` and answers the
// milliseconds until the page shows `what` ([kind, value]) in a drawn frame: the heading
// "title"; the first block of a page, whose text begins with "block"; the message whose text
// begins with "newest", last in the thread's list and in its view; "drawn" with [css, prefix]: any
// element matching css, of some height, whose text or aria-label begins with prefix.
export async function timeClick(browser, selector, name, what) {
  const answer = await browser.executeAsync(
    (css, wanted, [kind, value], done) => {
      const found = [...document.querySelectorAll(css)].find(
        (element) =>
          element.getAttribute("aria-label") === wanted ||
          element.textContent.trim().startsWith(wanted),
      );
      if (!found) return done({ err: `no ${css} named ${wanted}` });
      const shown = () => {
        if (kind === "title") return document.querySelector("h1")?.textContent === value;
        if (kind === "drawn") {
          const [css, prefix] = value;
          return [...document.querySelectorAll(css)].some(
            (element) =>
              element.getBoundingClientRect().height > 0 &&
              (element.textContent.trim().startsWith(prefix) ||
                (element.getAttribute("aria-label") ?? "").startsWith(prefix)),
          );
        }
        if (kind === "block") {
          const block = document.querySelector("article [data-node-id]");
          return block !== null && block.getBoundingClientRect().height > 0 && block.textContent.startsWith(value);
        }
        const list = document.querySelector('[data-testid="message-list"]');
        const items = list?.querySelectorAll("li[data-message]");
        const newest = items?.[items.length - 1];
        if (!newest || !newest.textContent.startsWith(value)) return false;
        const a = newest.getBoundingClientRect();
        const b = list.getBoundingClientRect();
        return a.bottom <= b.bottom + 1 && a.top >= b.top - 1;
      };
      const start = performance.now();
      found.click();
      const poll = () => {
        if (shown()) return done({ ok: performance.now() - start });
        if (performance.now() - start > 300000) return done({ err: `not shown: ${kind} ${value}` });
        requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    },
    selector,
    name,
    what,
  );
  if (answer.err) throw new Error(answer.err);
  return answer.ok;
}

// Sends one key to the focused element from inside the page and answers the milliseconds until
// the page shows `what`: ["drawn", [css, prefix]] as for timeClick, or ["first", [css, prefix]]
// when the first element matching css of some height is named so (its aria-label, else its text). `key` is a chord such as "Control+k", sent as a keydown
// that bubbles to the window; or a printable character typed into the focused field, which React
// sees as the field's input event.
export async function timeKey(browser, key, what) {
  const answer = await browser.executeAsync(
    (chord, [kind, value], done) => {
      const target = document.activeElement ?? document.body;
      const drawn = (css) =>
        [...document.querySelectorAll(css)].filter((element) => element.getBoundingClientRect().height > 0);
      const named = (element, prefix) =>
        (element.getAttribute("aria-label") ?? element.textContent.trim()).startsWith(prefix);
      const shown = () => {
        const [css, prefix] = value;
        const elements = drawn(css);
        if (kind === "first") return elements.length > 0 && named(elements[0], prefix);
        return elements.some((element) => named(element, prefix));
      };
      const start = performance.now();
      const parts = chord.split("+");
      const letter = parts.pop();
      if (parts.length > 0 || !("value" in target)) {
        target.dispatchEvent(
          new KeyboardEvent("keydown", {
            key: letter,
            ctrlKey: parts.includes("Control"),
            bubbles: true,
            cancelable: true,
          }),
        );
      } else {
        const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(target), "value").set;
        setter.call(target, target.value + letter);
        target.dispatchEvent(new Event("input", { bubbles: true }));
      }
      const poll = () => {
        if (shown()) return done({ ok: performance.now() - start });
        if (performance.now() - start > 60000) {
          const seen = drawn(value[0])[0];
          return done({
            err: `not shown after ${chord}: ${kind} ${value}; first seen: ${seen?.getAttribute("aria-label") ?? seen?.textContent}; field: ${target.value}`,
          });
        }
        requestAnimationFrame(poll);
      };
      requestAnimationFrame(poll);
    },
    key,
    what,
  );
  if (answer.err) throw new Error(answer.err);
  return answer.ok;
}

// The resident memory of the window's web process, in MiB.
export async function webProcessMemory(programPid) {
  for (const name of await readdir("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = await readFile(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid !== programPid) continue;
      if (
        !(await readFile(`/proc/${name}/cmdline`, "utf8")).includes(
          "WebKitWebProcess",
        )
      )
        continue;
      const rss = /VmRSS:\s+(\d+) kB/.exec(
        await readFile(`/proc/${name}/status`, "utf8"),
      );
      if (rss) return Number(rss[1]) / 1024;
    } catch {}
  }
  return NaN;
}

export function report(label, large, small, unit = "ms") {
  const l = median(large);
  const s = median(small);
  console.log(
    `${label}: large ${l.toFixed(unit === "ms" ? 0 : 0)} ${unit}, small ${s.toFixed(0)} ${unit}, ratio ${(l / s).toFixed(2)}x`,
  );
}

// Times one edit of a block page, from the input that makes it to the first frame drawn after the
// page shows its result. `input` is [kind, value]: ["keys", keys] sent by the driver (timed from
// their first keydown), ["release"] the pointer released by the driver (a drag held over its
// target, timed from the pointerup), or ["blur"] and ["click", css] made in the page (timed from
// then). `what` is [kind, value]: "grown" the focused editor's text is longer than before; "new"
// the focus is in another, empty editor; "gone" no element matches the css value; "first" the
// element [data-node-id] holding the text value comes before the one holding the second text;
// "status" the save indicator reads the value.
export async function timeEdit(browser, input, what) {
  const [inputKind, inputValue] = input;
  await browser.execute(
    ([kind, value], [wantedKind, wanted]) => {
      const focused = document.activeElement?.closest('.ProseMirror') ?? null;
      const before = { editor: focused, length: focused?.textContent.length ?? 0 };
      const nodeOf = (text) =>
        [...document.querySelectorAll('article [data-node-id]')].find((element) =>
          element.textContent.startsWith(text),
        );
      const shown = () => {
        if (wantedKind === 'grown') {
          const editor = document.activeElement?.closest('.ProseMirror');
          return editor === before.editor && editor.textContent.length > before.length;
        }
        if (wantedKind === 'new') {
          const editor = document.activeElement?.closest('.ProseMirror');
          return editor != null && editor !== before.editor && editor.textContent === '';
        }
        if (wantedKind === 'gone') return document.querySelector(wanted) === null;
        if (wantedKind === 'first') {
          const [a, b] = wanted.map(nodeOf);
          return a && b && (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;
        }
        const indicator = document.querySelector('[aria-live="polite"]');
        return indicator?.textContent.trim() === wanted;
      };
      const timing = { start: null, result: null };
      window.__benchEdit = timing;
      const watch = () => {
        const poll = () => {
          if (shown()) {
            // The frame after the one that showed it: that one has been drawn.
            requestAnimationFrame(() => (timing.result = performance.now() - timing.start));
          } else if (performance.now() - timing.start > 120000) timing.result = -1;
          else requestAnimationFrame(poll);
        };
        requestAnimationFrame(poll);
      };
      const begin = (event) => {
        if (timing.start !== null) return;
        timing.start = event ? event.timeStamp : performance.now();
        watch();
      };
      if (kind === 'keys') window.addEventListener('keydown', begin, { capture: true, once: true });
      else if (kind === 'release') window.addEventListener('pointerup', begin, { capture: true, once: true });
      else {
        begin(null);
        if (kind === 'blur') document.activeElement?.blur();
        else document.querySelector(value).click();
      }
    },
    input,
    what,
  );
  if (inputKind === 'keys') await browser.keys(inputValue);
  else if (inputKind === 'release') await browser.action('pointer', { parameters: { pointerType: 'mouse' } }).up().perform();
  const result = await browser.executeAsync((done) => {
    const wait = () => {
      const timing = window.__benchEdit;
      if (timing.result !== null) return done(timing.result);
      setTimeout(wait, 5);
    };
    wait();
  });
  if (result < 0) throw new Error(`not shown: ${what.join(' ')}`);
  return result;
}

// A wiki page of `blocks` blocks made through the page's bridge, each holding one paragraph with
// the text `text(i)`; answers the page.
export async function seedBlockPage(app, projectId, title, blocks, text) {
  const page = (
    await app.instance.invoke("create_wiki_page", {
      projectId,
      parentPageId: "",
      title,
    })
  ).ok;
  const roots = await invokeMany(
    app.instance.browser,
    Array.from({ length: blocks }, (_, i) => [
      "create_node",
      {
        req: {
          type: "urn:qd:node:wiki-block",
          parentId: "",
          contextId: page.id,
          contextType: "wiki",
          content: {},
          position: i,
        },
      },
    ]),
  );
  await invokeMany(
    app.instance.browser,
    roots.map((root, i) => [
      "create_node",
      {
        req: {
          type: "urn:qd:node:wiki-content-group",
          parentId: root.id,
          contextId: page.id,
          contextType: "wiki",
          position: 0,
          content: {
            nodes: [
              {
                type: PARAGRAPH,
                attrs: { textAlign: null },
                children: [
                  { type: TEXT, text: text(i) },
                ],
              },
            ],
          },
        },
      },
    ]),
  );
  return page;
}

// Puts the caret at the end of the block whose text begins with `text` (brought into view first),
// in its editor.
export async function focusBlock(browser, text) {
  // A page's rows may be in place before the text of those far from the view is drawn in them.
  await waitFor(
    () =>
      browser.execute((wanted) => {
        const block = [...document.querySelectorAll("article [data-node-id]")].find((element) =>
          element.textContent.startsWith(wanted),
        );
        block?.scrollIntoView({ block: "center" });
        return block !== undefined;
      }, text),
    { timeoutMs: 30000, what: `the block ${text}` },
  );
  const editor = await browser.$(
    `//article//div[@data-node-id][starts-with(., "${text}")]//*[contains(@class, "rich-text")]`,
  );
  await editor.waitForExist({ timeout: 10000 });
  await editor.click();
  await waitFor(
    () =>
      browser.execute(
        (wanted) => document.activeElement?.closest(".ProseMirror")?.textContent.startsWith(wanted) === true,
        text,
      ),
    { what: `the caret in ${text}` },
  );
  await browser.keys("End");
  await nextFrames(browser);
}

