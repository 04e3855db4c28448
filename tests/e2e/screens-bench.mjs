// Measures screens of the real window over a large and a small data set side by side in one run
// (not a test): each pair is opened in turn, several rounds, and the medians are printed with
// their ratio, the small one being the floor. A screen counts as shown when what a person looks
// for first is drawn: the first block of a page, the newest message of a thread. Writing in a page
// is timed from the key, the click or the release that makes an edit to the frame that shows it:
// a typed key, a new block, a deleted one, a moved one and a save, in a page of 1,000 blocks
// beside one of 20; and the web process's memory once each has been written in, in a window of
// its own.
//   node tests/e2e/screens-bench.mjs      (program as in lib.mjs: $ORDELIN_PROGRAM or the release build)
//   ORDELIN_BENCH_ROUNDS=5 (rounds per pair)
import { focusBlock, invokeMany, report, seedBlockPage, timeClick, timeEdit, webProcessMemory } from "./bench-lib.mjs";
import { clickNamed, launchReady, nextFrames, reloadToMainFrame, sleep, waitFor } from "./lib.mjs";

const ROUNDS = Number(process.env.ORDELIN_BENCH_ROUNDS ?? 5);
// ORDELIN_BENCH_ONLY=page, writing, memory or thread measures that part alone.
const ONLY = process.env.ORDELIN_BENCH_ONLY;
const wants = (part) => ONLY === undefined || ONLY === part;
const BLOCKS = { large: 1000, small: 20 };
const MESSAGES = { large: 1000, small: 20 };

const WORDS =
  "plan budget meeting review launch quarter design travel costs notes".split(
    " ",
  );
const sentence = (seed) =>
  Array.from(
    { length: 18 },
    (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length],
  ).join(" ");

const seedPage = (app, projectId, title, blocks) =>
  seedBlockPage(app, projectId, title, blocks, (i) => `Block ${i + 1}: ${sentence(i)}`);

async function seedThread(app, projectId, topicName, messages) {
  const topic = (
    await app.instance.invoke("create_topic", {
      projectId,
      name: topicName,
      description: "",
    })
  ).ok;
  const thread = (
    await app.instance.invoke("create_thread", {
      topicId: topic.id,
      name: `${topicName} thread`,
    })
  ).ok;
  // One after another: a thread's messages are in the order they were added.
  for (let at = 0; at < messages; at += 50) {
    await invokeMany(
      app.instance.browser,
      Array.from({ length: Math.min(50, messages - at) }, (_, i) => [
        "add_message",
        {
          threadId: thread.id,
          body: `Message ${at + i + 1}: ${sentence(at + i)}`,
          author: "",
        },
      ]),
      1,
    );
  }
  return { topic, thread };
}

const pageButton = 'li[role="treeitem"] button';

// Opens the page titled `title` from the page tree and waits until all its blocks are drawn.
async function openPage(browser, title, blocks) {
  await timeClick(browser, pageButton, title, ["block", "Block 1:"]);
  await waitFor(
    () =>
      browser.execute(
        (count) => document.querySelectorAll('article [data-node-level="0"] > [data-click-unit]').length >= count,
        blocks,
      ),
    { timeoutMs: 60000, what: `${title} drawn whole` },
  );
  await sleep(500);
}

// Holds the block whose text begins with `text` by its handle and drags it over the lower half of
// the block beginning with `over`, without letting go.
async function holdDragOver(browser, text, over) {
  await browser.execute((wanted) => {
    document.querySelector("[data-bench-handle]")?.removeAttribute("data-bench-handle");
    const block = [...document.querySelectorAll("article [data-node-id]")].find((element) =>
      element.textContent.startsWith(wanted),
    );
    block.scrollIntoView({ block: "center" });
    block.parentElement.querySelector(":scope > [data-drag-handle]").setAttribute("data-bench-handle", "");
  }, text);
  const handle = await browser.$("[data-bench-handle]");
  await handle.moveTo();
  const from = await handle.getLocation();
  const size = await handle.getSize();
  const x = Math.round(from.x + size.width / 2);
  const y = Math.round(from.y + size.height / 2);
  const target = await browser.execute((wanted) => {
    const block = [...document.querySelectorAll("article [data-node-id]")].find((element) =>
      element.textContent.startsWith(wanted),
    );
    const box = block.getBoundingClientRect();
    return Math.round(box.top + (box.height * 3) / 4);
  }, over);
  const pointer = () => browser.action("pointer", { parameters: { pointerType: "mouse" } });
  await pointer().move({ x, y }).down().pause(100).move({ x, y: y + 12, duration: 100 }).perform(true);
  await waitFor(async () => (await handle.getAttribute("aria-pressed")) === "true", {
    what: "the drag to start",
  });
  await pointer()
    .move({ x, y: Math.round((y + target) / 2), duration: 150 })
    .pause(100)
    .move({ x, y: target, duration: 150 })
    .perform(true);
  await nextFrames(browser);
  await sleep(100);
}

// Writing in a page, the large and the small side by side: a typed key in the middle block and in
// the last, a new block, its deletion, a moved block and the save of a block left.
async function benchWriting(browser) {
  const kinds = ["key, middle block", "key, last block", "new block", "deleted block", "moved block", "save"];
  const times = Object.fromEntries(kinds.map((kind) => [kind, { large: [], small: [] }]));
  const KEYS = 5;
  for (let round = 0; round < ROUNDS; round++) {
    for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
      const count = BLOCKS[size];
      const middle = `Block ${count / 2}:`;
      await timeClick(browser, pageButton, "Empty page", ["title", "Empty page"]);
      await openPage(browser, `Page ${size}`, count);
      await focusBlock(browser, middle);
      for (let key = 0; key < KEYS; key++) {
        times["key, middle block"][size].push(await timeEdit(browser, ["keys", "xyzwv"[key]], ["grown"]));
        await sleep(50);
      }
      times.save[size].push(await timeEdit(browser, ["blur"], ["status", "Saved"]));
      await focusBlock(browser, `Block ${count}:`);
      for (let key = 0; key < KEYS; key++) {
        times["key, last block"][size].push(await timeEdit(browser, ["keys", "xyzwv"[key]], ["grown"]));
        await sleep(50);
      }
      await focusBlock(browser, middle);
      times["new block"][size].push(
        await timeEdit(browser, ["keys", ["Control", "Enter"]], ["new"]),
      );
      const block = await browser.execute(() => {
        const group = document.activeElement.closest("[data-node-id]");
        return group.parentElement.closest("[data-node-id]").getAttribute("data-node-id");
      });
      await sleep(300);
      times["deleted block"][size].push(
        await timeEdit(
          browser,
          ["click", `[data-node-id="${block}"] button[aria-label="Delete block"]`],
          ["gone", `[data-node-id="${block}"]`],
        ),
      );
      await sleep(300);
      // A block not moved before, over the one after it: above the middle while there are such
      // blocks, below it after that (the small page has too few for many rounds).
      const above = count / 2 - 2 - 2 * round;
      const moved = above >= 1 ? above : count / 2 + 1 + 2 * round;
      await holdDragOver(browser, `Block ${moved}:`, `Block ${moved + 1}:`);
      times["moved block"][size].push(
        await timeEdit(browser, ["release"], ["first", [`Block ${moved + 1}:`, `Block ${moved}:`]]),
      );
      await sleep(500);
    }
  }
  for (const kind of kinds)
    report(`page writing, ${kind} (1,000 blocks vs 20)`, times[kind].large, times[kind].small);
}

// The web process's memory once a page has been opened and written in, each size in a window of
// its own (memory a page once took is not given back while the process runs).
async function benchWritingMemory() {
  const memory = { large: [], small: [] };
  for (const size of ["large", "small"]) {
    const app = await launchReady({ size: { width: 1600, height: 960 } });
    try {
      const { browser } = app.instance;
      await browser.setTimeout({ script: 15 * 60 * 1000 });
      const project = (await app.instance.invoke("create_project", { name: "Bench" })).ok;
      await seedPage(app, project.id, `Page ${size}`, BLOCKS[size]);
      await app.instance.invoke("set_project_sections", { id: project.id, sections: ["wiki"] });
      await reloadToMainFrame(app);
      await waitFor(() =>
        clickNamed(browser, 'section[aria-label="Projects"] button', "Bench", { prefix: true }).then(
          () => true,
          () => false,
        ),
      );
      await clickNamed(browser, `div[aria-label="Bench sections"] button`, "Wiki", { prefix: true });
      await (await browser.$(`//li[@role="treeitem" and @aria-label="Page ${size}"]`)).waitForExist({
        timeout: 20000,
      });
      await openPage(browser, `Page ${size}`, BLOCKS[size]);
      const opened = await webProcessMemory(app.instance.programPid);
      // Ten blocks written in, each left (and so saved) for the next.
      for (let block = 0; block < 10; block++) {
        await focusBlock(browser, `Block ${Math.round(BLOCKS[size] / 2) - 5 + block}:`);
        for (const key of "written") await timeEdit(browser, ["keys", key], ["grown"]);
      }
      await timeEdit(browser, ["blur"], ["status", "Saved"]);
      await sleep(2000);
      const written = await webProcessMemory(app.instance.programPid);
      memory[size].push(written);
      console.log(`${size} page: ${opened.toFixed(0)} MiB opened, ${written.toFixed(0)} MiB written in`);
    } finally {
      await app.close();
    }
  }
  report("web process memory, page opened and written in (1,000 blocks vs 20)", memory.large, memory.small, "MiB");
}

if (ONLY !== "memory") {
const app = await launchReady({ size: { width: 1600, height: 960 } });
try {
  const { browser } = app.instance;
  // Seeding a large page and opening it before its screens were fast take longer than a script may.
  await browser.setTimeout({ script: 15 * 60 * 1000 });
  const project = (
    await app.instance.invoke("create_project", { name: "Bench" })
  ).ok;
  const pages = {};
  if (wants("page") || wants("writing"))
    for (const size of ["large", "small"])
      pages[size] = await seedPage(app, project.id, `Page ${size}`, BLOCKS[size]);
  await app.instance.invoke("create_wiki_page", {
    projectId: project.id,
    parentPageId: "",
    title: "Empty page",
  });
  const threads = {};
  if (wants("thread"))
    for (const size of ["large", "small"])
    threads[size] = await seedThread(
      app,
      project.id,
      `Topic ${size}`,
      MESSAGES[size],
    );
  await app.instance.invoke("set_project_sections", { id: project.id, sections: ["wiki", "topics"] });
  console.log("seeded");

  // The wiki: the page tree, then each page in turn, with the empty page between them.
  await reloadToMainFrame(app);
  await waitFor(() =>
    clickNamed(browser, 'section[aria-label="Projects"] button', "Bench", { prefix: true }).then(
      () => true,
      () => false,
    ),
  );
  if (wants("page") || wants("writing")) {
    const wiki = await browser.$(
      `//div[@aria-label="Bench sections"]//button[contains(., "Wiki")]`,
    );
    await wiki.waitForClickable({ timeout: 30000 });
    await wiki.click();
    await (
      await browser.$(`//li[@role="treeitem" and @aria-label="Empty page"]`)
    ).waitForExist({ timeout: 20000 });
  }
  if (wants("page")) {
    const times = { large: [], small: [] };
    const memory = { large: [], small: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
        await timeClick(browser, pageButton, "Empty page", ["title", "Empty page"]);
        await new Promise((done) => setTimeout(done, 300));
        const title = `Page ${size}`;
        times[size].push(
          await timeClick(browser, pageButton, title, ["block", "Block 1:"]),
        );
        await new Promise((done) => setTimeout(done, 1000));
        if (process.env.ORDELIN_BENCH_VERBOSE)
          console.log(
            size,
            await browser.execute(() => [
              document.querySelectorAll("article .ProseMirror").length,
              document.querySelectorAll("article .rich-static").length,
            ]),
          );
        memory[size].push(await webProcessMemory(app.instance.programPid));
      }
    }
    report(
      "wiki page open, first block shown (1,000 blocks vs 20)",
      times.large,
      times.small,
    );
    report(
      "web process memory with the page open (1,000 blocks vs 20)",
      memory.large,
      memory.small,
      "MiB",
    );
  }

  if (wants("writing")) await benchWriting(browser);

  if (wants("thread")) {
    // A topic's thread: the newest message shown in the open panel.
    await (
      await browser.$(`//div[@aria-label="Bench sections"]//button[contains(., "Topics")]`)
    ).click();
    await (await browser.$('button[aria-label="Topic small"]')).waitForExist({ timeout: 20000 });
    const threadTimes = { large: [], small: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
        await clickNamed(browser, "button", `Topic ${size}`);
        await waitFor(
          () =>
            browser.execute(
              (name) => [...document.querySelectorAll("button")].some((b) => b.textContent.startsWith(name)),
              `Topic ${size} thread`,
            ),
          { what: `Topic ${size} open` },
        );
        const last = MESSAGES[size];
        threadTimes[size].push(
          await timeClick(browser, "button", `Topic ${size} thread`, ["newest", `Message ${last}:`]),
        );
        await browser.execute(() =>
          document.querySelector('[data-testid="overlay-scrim"]')?.click(),
        );
        await new Promise((done) => setTimeout(done, 500));
      }
    }
    report(
      "thread open, newest message shown (1,000 messages vs 20)",
      threadTimes.large,
      threadTimes.small,
    );
  }
} finally {
  await app.close();
}
}

if (wants("memory")) await benchWritingMemory();
