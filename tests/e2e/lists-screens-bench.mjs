// Measures the list screens of the real window over a large and a small data set side by side in
// one run (not a test): the deadlines screen with 2,000 deadlines vs 20, the topics screen with 500
// topics vs 10, the wiki's page tree and its search with 5,000 pages of one block each vs 20, the
// meetings list with 5,000 notes vs 20, the people with 1,000 vs 20, the stand-ups with 1,000 vs
// 20, and the search palette opened and one key typed in it with 10,000 pages, meetings and
// deadlines vs 100. Each pair is measured in turn, several rounds, and the medians are printed
// with their ratio, the small one being the floor. The palette searches every project, so its two
// data sets live in two programs running side by side, each over its own data folder.
//   node tests/e2e/lists-screens-bench.mjs      (program as in lib.mjs: $ORDELIN_PROGRAM or the release build)
//   ORDELIN_BENCH_ROUNDS=5 (rounds per pair)
//   ORDELIN_BENCH_ONLY=lists or palette; ORDELIN_BENCH_SCREENS=pages,standups (the list screens
//   measured, by their screen names; all when unset)
import { invokeMany, report, timeClick, timeKey } from "./bench-lib.mjs";
import { launchReady, openProjectSection, reloadToMainFrame, sleep, waitFor } from "./lib.mjs";

const ROUNDS = Number(process.env.ORDELIN_BENCH_ROUNDS ?? 5);
// ORDELIN_BENCH_SCALE below 1 makes the large sets smaller, for trying the script out.
const SCALE = Number(process.env.ORDELIN_BENCH_SCALE ?? 1);
const DEADLINES = { large: Math.round(2000 * SCALE), small: 20 };
const TOPICS = { large: Math.round(500 * SCALE), small: 10 };
const PAGES = { large: Math.round(5000 * SCALE), small: 20 };
const MEETINGS = { large: Math.round(5000 * SCALE), small: 20 };
const PEOPLE = { large: Math.round(1000 * SCALE), small: 20 };
const STANDUPS = { large: Math.round(1000 * SCALE), small: 20 };
// Pages, meetings and deadlines over five projects.
const RECORDS = { large: Math.round(10000 * SCALE), small: 100 };
const PROJECTS = 5;

const WORDS = "plan budget meeting review launch design travel costs notes".split(" ");
const words = (seed) => Array.from({ length: 4 }, (_, i) => WORDS[(seed * 7 + i * 3) % WORDS.length]).join(" ");
const day = (offset) => new Date(Date.UTC(2027, 0, 1) + offset * 86400000).toISOString().slice(0, 10);
const pad = (n) => String(n).padStart(5, "0");

// Stand-ups are written for days that have happened: the days before today, newest first.
const pastDay = (offset) => {
  const now = new Date();
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1 - offset)
    .toLocaleDateString("sv")
    .slice(0, 10);
};
// Every tenth record is "quarterly", which the search key below finds.
const named = (noun, i) => `${noun} ${pad(i + 1)} ${i % 10 === 9 ? "quarterly " : ""}${words(i)}`;
const cards = (screen) => `[data-testid="screen-${screen}"] button[aria-pressed]`;

// Each list screen: how its records are made in a project, the rail's name of its section, what is
// looked for once it is open and, for a screen with a header search, the results of the key "q".
const SCREENS = [
  {
    screen: "deadlines",
    section: "deadlines",
    label: "Deadlines",
    counts: DEADLINES,
    noun: "Deadline",
    list: cards("deadlines"),
    seed: async (browser, projectId, count) => {
      const made = await invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => [
          "create_deadline",
          {
            projectId,
            name: named("Deadline", i),
            dateIso: day(i),
            description: i % 3 ? "" : `Notes on ${words(i + 1)}`,
          },
        ]),
      );
      await invokeMany(
        browser,
        made.filter((_, i) => i % 4 === 3).map((deadline) => ["set_deadline_done", { id: deadline.id, done: true }]),
      );
    },
  },
  {
    screen: "topics",
    section: "topics",
    label: "Topics",
    counts: TOPICS,
    noun: "Topic",
    list: cards("topics"),
    seed: (browser, projectId, count) =>
      invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => ["create_topic", { projectId, name: named("Topic", i), description: "" }]),
      ),
  },
  {
    screen: "meetings",
    section: "meetings",
    label: "Meetings",
    counts: MEETINGS,
    noun: "Meeting",
    list: cards("meetings"),
    seed: (browser, projectId, count) =>
      invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => [
          "create_meeting",
          { projectId, title: named("Meeting", i), dateIso: day(i) },
        ]),
      ),
  },
  {
    // The page tree's rows, and the search's results in place of the page. Each page holds one
    // block of words, which the search reads with the pages.
    screen: "pages",
    section: "wiki",
    label: "Wiki",
    counts: PAGES,
    noun: "Page",
    list: 'li[role="treeitem"]',
    found: 'section[aria-label="Search results"] li button',
    seed: async (browser, projectId, count) => {
      // One at a time: a new page goes last among its siblings, and the search lists the pages in
      // that order.
      const pages = await invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => [
          "create_wiki_page",
          { projectId, parentPageId: "", title: named("Page", i) },
        ]),
        1,
      );
      const block = (page) => ({ type: "urn:qd:node:wiki-block", parentId: "", contextId: page.id, contextType: "wiki", content: {}, position: 0 });
      const roots = await invokeMany(browser, pages.map((page) => ["create_node", { req: block(page) }]));
      await invokeMany(
        browser,
        roots.map((root, i) => [
          "create_node",
          {
            req: {
              type: "urn:qd:node:wiki-content-group",
              parentId: root.id,
              contextId: pages[i].id,
              contextType: "wiki",
              position: 0,
              content: {
                nodes: [
                  {
                    type: "urn:qd:node:rtt:paragraph",
                    attrs: { textAlign: null },
                    children: [{ type: "urn:qd:node:rtt:text", text: `Notes on ${words(i + 2)} and ${words(i + 5)}` }],
                  },
                ],
              },
            },
          },
        ]),
      );
    },
  },
  {
    screen: "actors",
    section: "actors",
    label: "Actors",
    counts: PEOPLE,
    noun: "Person",
    list: cards("actors"),
    seed: (browser, projectId, count) =>
      invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => {
          const [name, ...rest] = named("Person", i).split(" ");
          return ["create_actor", { projectId, name: `${name} ${rest[0]}`, lastName: rest.slice(1).join(" ") }];
        }),
      ),
  },
  {
    // No header search: the newest day's row, opened.
    screen: "standups",
    section: "standups",
    label: "Standups",
    counts: STANDUPS,
    list: '[data-testid="screen-standups"] section[aria-label] button',
    first: "",
    seed: (browser, projectId, count) =>
      invokeMany(
        browser,
        Array.from({ length: count }, (_, i) => ["create_standup", { projectId, day: pastDay(i) }]),
      ),
  },
];

const wantedScreens = (process.env.ORDELIN_BENCH_SCREENS ?? "").split(",").filter((name) => name !== "");
const measured = SCREENS.filter(({ screen }) => wantedScreens.length === 0 || wantedScreens.includes(screen));

// The list screens: one program, a large and a small project.
async function listScreens() {
  const app = await launchReady({ size: { width: 1600, height: 960 } });
  try {
    const { browser } = app.instance;
    await browser.setTimeout({ script: 15 * 60 * 1000 });
    for (const size of ["large", "small"]) {
      const name = size === "large" ? "Large" : "Small";
      const project = (await app.instance.invoke("create_project", { name })).ok;
      for (const { seed, counts } of measured) await seed(browser, project.id, counts[size]);
      // The wiki is always there, for the others to be opened from.
      const sections = new Set(["wiki", "topics", ...measured.map(({ section }) => section)]);
      await app.instance.invoke("set_project_sections", { id: project.id, sections: [...sections] });
    }
    console.log(`seeded ${measured.map(({ screen }) => screen).join(", ")}`);
    await reloadToMainFrame(app);

    for (const { screen, label, counts, noun, list, found = list, first = `${noun} 00001` } of measured) {
      const open = { large: [], small: [] };
      const key = { large: [], small: [] };
      for (let round = 0; round < ROUNDS; round++) {
        for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
          const project = size === "large" ? "Large" : "Small";
          // From another section, so that the screen is built anew: the project's wiki, or its
          // topics for the wiki itself (empty when the wiki is not measured).
          const from = label === "Wiki" ? "Topics" : "Wiki";
          await openProjectSection(browser, project, from);
          const fromShown = label === "Wiki" ? '[data-testid="screen-topics"]' : '//*[normalize-space()="Pick a page or make one"]';
          await (await browser.$(fromShown)).waitForExist({ timeout: 30000 });
          await sleep(300);
          open[size].push(
            await timeClick(browser, `div[aria-label="${project} sections"] button`, label, ["drawn", [list, first]]),
          );
          await sleep(500);
          if (noun === undefined) continue;
          // One key in the header's search: the list drawn again with only the quarterly ones.
          const field = await browser.$(`input[aria-label="Search ${screen}…"]`);
          if (!(await field.isExisting())) await (await browser.$('button[title="Search"][aria-label="Search"]')).click();
          await field.waitForExist({ timeout: 10000 });
          await field.click();
          key[size].push(await timeKey(browser, "q", ["first", [found, `${noun} 00010 quarterly`]]));
          // A second key, once the search's list is in: the list narrowed again.
          await sleep(300);
          key[size].push(await timeKey(browser, "u", ["first", [found, `${noun} 00010 quarterly`]]));
          await browser.execute((css) => {
            const input = document.querySelector(css);
            Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
            input.dispatchEvent(new Event("input", { bubbles: true }));
          }, `input[aria-label="Search ${screen}…"]`);
          await sleep(300);
        }
      }
      report(`${screen} screen open, first row shown (${counts.large} vs ${counts.small})`, open.large, open.small);
      if (noun !== undefined)
        report(`${screen} search key, list drawn again (${counts.large} vs ${counts.small})`, key.large, key.small);
    }
  } finally {
    await app.close();
  }
}

async function seedRecords(app, total) {
  const { browser } = app.instance;
  await browser.setTimeout({ script: 15 * 60 * 1000 });
  const projects = [];
  for (let p = 0; p < PROJECTS; p++)
    projects.push((await app.instance.invoke("create_project", { name: `Bench ${p + 1}` })).ok);
  const pages = Math.round(total * 0.4);
  const meetings = Math.round(total * 0.3);
  const deadlines = total - pages - meetings;
  const calls = [];
  for (let i = 0; i < pages; i++)
    calls.push([
      "create_wiki_page",
      { projectId: projects[i % PROJECTS].id, parentPageId: "", title: `Page ${pad(i + 1)} ${words(i)}` },
    ]);
  for (let i = 0; i < meetings; i++)
    calls.push([
      "create_meeting",
      { projectId: projects[i % PROJECTS].id, title: `Meeting ${pad(i + 1)} ${words(i)}`, dateIso: day(i % 700) },
    ]);
  // Only deadlines hold a "z", which the key typed below looks for.
  for (let i = 0; i < deadlines; i++)
    calls.push([
      "create_deadline",
      {
        projectId: projects[i % PROJECTS].id,
        name: `Deadline ${pad(i + 1)} zeal ${words(i)}`,
        dateIso: day(i % 900),
        description: "",
      },
    ]);
  await invokeMany(browser, calls);
  await reloadToMainFrame(app);
}

// The palette: Ctrl+K until its first row is drawn with every group's data in, then one key.
async function palette() {
  const apps = {};
  try {
    for (const size of ["large", "small"]) {
      apps[size] = await launchReady({ size: { width: 1600, height: 960 } });
      await seedRecords(apps[size], RECORDS[size]);
    }
    console.log("seeded the palette's records");
    const open = { large: [], small: [] };
    const key = { large: [], small: [] };
    for (let round = 0; round < ROUNDS; round++) {
      for (const size of round % 2 ? ["small", "large"] : ["large", "small"]) {
        const { browser } = apps[size].instance;
        await browser.execute(() => document.activeElement?.blur());
        open[size].push(
          await timeKey(browser, "Control+k", ["drawn", ['[cmdk-group-heading], [cmdk-item]', "Deadlines"]]),
        );
        await waitFor(() => browser.execute(() => document.activeElement?.hasAttribute("cmdk-input")), {
          what: "the palette's field focused",
        });
        await sleep(300);
        key[size].push(await timeKey(browser, "z", ["first", ["[cmdk-item]", "Deadline"]]));
        await sleep(300);
        await browser.keys("Escape");
        await waitFor(() => browser.execute(() => document.querySelector("[cmdk-input]") === null), {
          what: "the palette closed",
        });
        await sleep(300);
      }
    }
    report(`palette open, rows drawn (${RECORDS.large} records vs ${RECORDS.small})`, open.large, open.small);
    report(`palette key, list drawn again (${RECORDS.large} records vs ${RECORDS.small})`, key.large, key.small);
  } finally {
    for (const app of Object.values(apps)) await app.close();
  }
}

const only = process.env.ORDELIN_BENCH_ONLY;
if (!only || only === "lists") await listScreens();
if (!only || only === "palette") await palette();
