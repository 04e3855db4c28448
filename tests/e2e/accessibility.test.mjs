// What assistive technology meets, checked by the accessibility engine (axe-core: WCAG 2.0 and 2.1
// A and AA rules and its best practices) in the real window over the demonstration data: every
// section, every settings tab, the search palette, the slash menu and the create menu, in one
// program run. A critical or serious violation fails the test unless it is exempted below with
// its reason; the moderate ones are listed in the output.
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { createRequire } from "node:module";
import {
  clickNamed,
  launchReady,
  reloadToMainFrame,
  type,
  waitFor,
} from "./lib.mjs";

const axeSource = await readFile(
  createRequire(import.meta.url).resolve("axe-core/axe.min.js"),
  "utf8",
);

const MOBILE = "Pellowyn Rider App";
const MARKETING = "Pellowyn Marketing";

// Violations the window keeps on purpose, each with why: the rule, the nodes it covers (a pattern
// of the node's markup) and the reason.
const EXEMPT = [
  {
    rule: "label-content-name-mismatch",
    html: /^<button type="button" aria-label="[^"]*" aria-pressed="(true|false)" class="flex w-full flex-col gap-2 rounded-xl/,
    reason:
      "a card (a meeting, topic, deadline, reminder, person) is named by its title alone, as the cards are made; its date, time and chips are read as the card's content",
  },
  {
    rule: "label-content-name-mismatch",
    html: /^<li role="treeitem"/,
    reason:
      "a wiki page's tree item is named by its own title; the rule reads the titles of the child pages nested in it too, which are tree items with names of their own",
  },
];

const exempt = (rule, node) =>
  EXEMPT.some((e) => e.rule === rule && e.html.test(node.html));

// Runs the engine over the whole document as it is now; answers its violations.
async function audit(browser) {
  const loaded = await browser.execute(() => typeof window.axe === "object");
  if (!loaded) await browser.execute(`${axeSource}\n;return true;`);
  return browser.executeAsync((done) => {
    window.axe
      .run(document, {
        runOnly: {
          type: "tag",
          values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"],
        },
        resultTypes: ["violations"],
      })
      .then(
        (results) =>
          done(
            results.violations.map((v) => ({
              id: v.id,
              impact: v.impact,
              nodes: v.nodes.map((n) => ({
                target: n.target.map(String),
                html: n.html.slice(0, 160),
                summary: n.failureSummary,
              })),
            })),
          ),
        (error) =>
          done([
            {
              id: "axe-failed",
              impact: "critical",
              nodes: [{ target: [], html: String(error), summary: "" }],
            },
          ]),
      );
  });
}

const pageText = (browser) =>
  browser.execute(
    () =>
      document.querySelector("main")?.textContent ?? document.body.textContent,
  );

describe("accessibility of every screen", () => {
  let app;
  const failures = [];
  const moderate = new Map();

  async function check(browser, screen) {
    for (const violation of await audit(browser)) {
      const nodes = violation.nodes.filter(
        (node) => !exempt(violation.id, node),
      );
      if (nodes.length === 0) continue;
      if (violation.impact === "critical" || violation.impact === "serious") {
        for (const node of nodes)
          failures.push(
            `${screen}: ${violation.id} at ${node.target.join(" ")}: ${node.html}`,
          );
      } else {
        moderate.set(
          violation.id,
          (moderate.get(violation.id) ?? 0) + nodes.length,
        );
      }
    }
  }

  before(async () => {
    app = await launchReady({ size: { width: 1280, height: 800 } });
    const seeded = await app.instance.invoke("seed_demo_data");
    assert.equal(
      seeded.err,
      undefined,
      `seed_demo_data answers: ${seeded.err}`,
    );
    await reloadToMainFrame(app);
  });
  after(async () => {
    await app?.close();
  });

  test("no critical or serious violation on any screen", async () => {
    const { browser } = app.instance;
    const current = (label) =>
      waitFor(
        () =>
          browser.execute(
            (wanted) =>
              document
                .querySelector('nav[aria-label="Main"] [aria-current="page"]')
                ?.textContent?.includes(wanted),
            label,
          ),
        { what: `the ${label} section selected` },
      );

    for (const section of ["Overview", "Tasks", "Reminders"]) {
      await clickNamed(
        browser,
        'section[aria-label="Personal"] button',
        section,
        { prefix: true },
      );
      await current(section);
      await check(browser, section);
    }

    await clickNamed(browser, 'nav[aria-label="Main"] button', MOBILE, {
      prefix: true,
    });
    const sections = `//div[@aria-label="${MOBILE} sections"]`;
    await waitFor(() => browser.$(sections).isExisting(), {
      what: `the ${MOBILE} sections`,
    });
    for (const section of [
      "Home",
      "Tasks",
      "Wiki",
      "Meetings",
      "Topics",
      "Actors",
      "Deadlines",
    ]) {
      await (
        await browser.$(
          `${sections}//button[starts-with(normalize-space(.), "${section}")]`,
        )
      ).click();
      await current(section);
      await check(browser, `${MOBILE} ${section}`);
    }

    // The task detail panel, over the project's tasks.
    await (
      await browser.$(
        `${sections}//button[starts-with(normalize-space(.), "Tasks")]`,
      )
    ).click();
    await waitFor(
      () =>
        browser.execute(() => {
          const title = document.querySelector(
            "[data-task-id] [data-opens-task]",
          );
          title?.click();
          return Boolean(title);
        }),
      {
        what: "a task's title",
      },
    );
    await (
      await browser.$('[data-testid="task-detail"]')
    ).waitForExist({ timeout: 15000 });
    await check(browser, "task detail");

    // An item of each kind opened from the palette, the palette itself and the create menu.
    const projectId = (await app.instance.invoke("list_projects")).ok.find(
      (p) => p.name === MOBILE,
    ).id;
    const items = [
      [
        "wiki page",
        (await app.instance.invoke("list_wiki_pages", { projectId })).ok[0]
          .title,
      ],
      [
        "meeting",
        (await app.instance.invoke("list_meetings", { projectId })).ok[0].title,
      ],
    ];
    for (const [kind, name] of items) {
      await browser.keys(["Control", "k"]);
      const field = await browser.$("[cmdk-input]");
      await field.waitForExist({ timeout: 5000 });
      await type(browser, name.slice(0, 12));
      await waitFor(
        () =>
          browser.execute(
            () =>
              document.querySelector('[cmdk-item][aria-selected="true"]') !==
              null,
          ),
        {
          what: `a palette entry for ${name}`,
        },
      );
      if (kind === "wiki page") await check(browser, "search palette");
      await browser.keys("Enter");
      await waitFor(
        () =>
          browser.execute(
            (wanted) =>
              [...document.querySelectorAll("main h1")].some((h) =>
                h.textContent.includes(wanted),
              ),
            name,
          ),
        {
          what: `the ${kind} ${name}`,
        },
      );
      await check(browser, kind);
    }

    const newButton = await browser.$('header button[title="New"]');
    await newButton.click();
    await (
      await browser.$('[role="menu"][aria-label="New"]')
    ).waitForExist({ timeout: 5000 });
    await check(browser, "create menu");
    await browser.keys("Escape");

    // The slash menu, in a new page's first block.
    await (
      await browser.$(
        `${sections}//button[starts-with(normalize-space(.), "Wiki")]`,
      )
    ).click();
    await (await browser.$('button[aria-label="New page"]')).click();
    const titleField = await browser.$('input[aria-label="Page title…"]');
    await titleField.waitForExist({ timeout: 5000 });
    await titleField.setValue("Checked");
    await browser.keys("Enter");
    await waitFor(
      () =>
        browser.execute(
          () => document.activeElement?.closest(".ProseMirror") !== null,
        ),
      {
        timeoutMs: 15000,
        what: "the caret in the new page",
      },
    );
    await type(browser, "/");
    await (
      await browser.$('[role="dialog"][aria-label="Slash commands"]')
    ).waitForExist({ timeout: 5000 });
    await check(browser, "slash menu");
    await browser.keys("Escape");

    // The settings, tab by tab.
    await clickNamed(browser, 'nav[aria-label="Main"] button', "Settings", {
      prefix: true,
    });
    const tabs = await browser.execute(() =>
      [...document.querySelectorAll('nav[aria-label="Settings"] button')].map(
        (b) => b.textContent.trim(),
      ),
    );
    assert.ok(tabs.length >= 3, `settings tabs ${tabs}`);
    for (const tab of tabs) {
      await clickNamed(browser, 'nav[aria-label="Settings"] button', tab);
      await check(browser, `Settings ${tab}`);
    }

    console.log(
      "moderate violations (rule, nodes):",
      JSON.stringify([...moderate]),
    );
    assert.equal(
      failures.length,
      0,
      `critical or serious violations:\n${failures.join("\n")}`,
    );
  });
});
