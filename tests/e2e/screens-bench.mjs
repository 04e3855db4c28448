// Measures screens of the real window over a large and a small data set side by side in one run
// (not a test): each pair is opened in turn, several rounds, and the medians are printed with
// their ratio, the small one being the floor. A screen counts as shown when what a person looks
// for first is drawn: the first block of a page, the newest message of a thread.
//   node tests/e2e/screens-bench.mjs      (program as in lib.mjs: $ORDELIN_PROGRAM or the release build)
//   ORDELIN_BENCH_ROUNDS=5 (rounds per pair)
import { invokeMany, report, timeClick, webProcessMemory } from "./bench-lib.mjs";
import { clickNamed, launchReady, reloadToMainFrame, waitFor } from "./lib.mjs";

const ROUNDS = Number(process.env.ORDELIN_BENCH_ROUNDS ?? 5);
// ORDELIN_BENCH_ONLY=page or thread measures that pair alone.
const ONLY = process.env.ORDELIN_BENCH_ONLY;
const BLOCKS = { large: 1000, small: 20 };
const MESSAGES = { large: 1000, small: 20 };

const PARAGRAPH = "urn:qd:node:rtt:paragraph";
const TEXT = "urn:qd:node:rtt:text";
const WORDS =
  "plan budget meeting review launch quarter design travel costs notes".split(
    " ",
  );
const sentence = (seed) =>
  Array.from(
    { length: 18 },
    (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length],
  ).join(" ");

async function seedPage(app, projectId, title, blocks) {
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
                  { type: TEXT, text: `Block ${i + 1}: ${sentence(i)}` },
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

const app = await launchReady({ size: { width: 1600, height: 960 } });
try {
  const { browser } = app.instance;
  // Seeding a large page and opening it before its screens were fast take longer than a script may.
  await browser.setTimeout({ script: 15 * 60 * 1000 });
  const project = (
    await app.instance.invoke("create_project", { name: "Bench" })
  ).ok;
  const pages = {};
  if (ONLY !== "thread")
    for (const size of ["large", "small"])
      pages[size] = await seedPage(app, project.id, `Page ${size}`, BLOCKS[size]);
  await app.instance.invoke("create_wiki_page", {
    projectId: project.id,
    parentPageId: "",
    title: "Empty page",
  });
  const threads = {};
  if (ONLY !== "page")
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
  if (ONLY !== "thread") {
    const wiki = await browser.$(
      `//div[@aria-label="Bench sections"]//button[contains(., "Wiki")]`,
    );
    await wiki.waitForClickable({ timeout: 30000 });
    await wiki.click();
    const pageButton = 'li[role="treeitem"] button';
    await (
      await browser.$(`//li[@role="treeitem" and @aria-label="Empty page"]`)
    ).waitForExist({ timeout: 20000 });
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

  if (ONLY !== "page") {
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
