// What assistive technology meets, checked by the accessibility engine (axe-core: WCAG 2.0 and 2.1
// A and AA rules and its best practices) in the real window over the demonstration data: every
// section, every settings tab, the search palette, the slash menu and the create menu, in one
// program run. Each screen is checked in the default theme with every rule, and again in the
// other themes with the rules that read colours; and no control's focus ring may be cut off by
// the container it sits in. A critical or serious violation fails the test unless it is exempted
// below with its reason; the moderate ones are listed in the output.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import { clickNamed, launchReady, reloadToMainFrame, type, waitFor } from './lib.mjs';

const axeSource = await readFile(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const MOBILE = 'Pellowyn Rider App';
const THEMES = ['default', 'neon', 'paper'];
// The rules whose outcome changes with the theme's colours.
const COLOUR_RULES = ['color-contrast', 'link-in-text-block'];

// Violations the window keeps on purpose, each with why: the rule, the nodes it covers (a pattern
// of the node's markup), the themes it holds in (all when not said) and the reason.
const EXEMPT = [
  {
    rule: 'label-content-name-mismatch',
    // axe cuts a node's markup short, so a long title leaves only the start of the class list.
    html: /^<button type="button"( dir="auto")? aria-label="[^"]*" aria-pressed="(true|false)" class="flex w-full flex-col gap-2/,
    reason:
      "a card (a meeting, topic, deadline, reminder, person) is named by its title alone, as the cards are made; its date, time and chips are read as the card's content",
  },
  {
    rule: 'label-content-name-mismatch',
    html: /^<li role="treeitem"/,
    reason:
      "a wiki page's tree item is named by its own title; the rule reads the titles of the child pages nested in it too, which are tree items with names of their own",
  },
  {
    rule: 'color-contrast',
    html: /^<span aria-hidden="true" class="[^"]*rounded-full [^"]*text-white bg-amber-700"/,
    themes: ['neon'],
    reason:
      "a person's circle shows white initials on amber-700, and the neon theme's amber-700 (200 87 0) is brighter than the others'; both colours are fixed, and the initials are hidden from assistive technology, the card being named by the person's name",
  },
];

const exempt = (rule, node, theme) =>
  EXEMPT.some((e) => e.rule === rule && e.html.test(node.html) && (e.themes ?? THEMES).includes(theme));

// Runs the engine over the whole document as it is now, with every rule or only those named;
// answers its violations.
async function audit(browser, rules = null) {
  const loaded = await browser.execute(() => typeof window.axe === 'object');
  if (!loaded) await browser.execute(`${axeSource}\n;return true;`);
  return browser.executeAsync((only, done) => {
    window.axe
      .run(document, {
        runOnly: only
          ? { type: 'rule', values: only }
          : {
              type: 'tag',
              values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'],
            },
        resultTypes: ['violations'],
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
              id: 'axe-failed',
              impact: 'critical',
              nodes: [{ target: [], html: String(error), summary: '' }],
            },
          ]),
      );
  }, rules);
}

// The controls whose focus ring, drawn two pixels wide one pixel outside their box, a container
// that clips its content (a scrolling list, a bar that scrolls sideways) cuts off on a side where
// the control itself is whole: each as the sides cut and its markup. Each control is focused
// without scrolling, so a list's rows keep their place.
function clippedRings(browser) {
  return browser.execute(() => {
    const reach = 3;
    const found = [];
    // The window draws the ring of a control focused from a script only after some keys, so
    // whether a control's ring is drawn inside it is read from the style sheet's ring rules.
    const insideRings = [];
    const collect = (rules) => {
      for (const rule of rules) {
        if (rule.cssRules) collect(rule.cssRules);
        if (rule.selectorText?.includes(':focus-visible') && parseFloat(rule.style.outlineOffset) < 0)
          for (const part of rule.selectorText.split(',')) insideRings.push(part.replace(/:focus-visible/g, '').trim() || '*');
      }
    };
    for (const sheet of document.styleSheets) collect(sheet.cssRules);
    const before = document.activeElement;
    const controls = document.querySelectorAll(
      'button:not([disabled]), [href], input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])',
    );
    for (const control of controls) {
      if (control.getClientRects().length === 0 || control.closest('[aria-hidden="true"], [inert]')) continue;
      control.focus({ preventScroll: true });
      if (document.activeElement !== control) continue;
      const inset = insideRings.some((selector) => control.matches(selector));
      const box = control.getBoundingClientRect();
      const sides = new Set();
      for (let holder = control.parentElement; holder && !inset; holder = holder.parentElement) {
        const held = getComputedStyle(holder);
        const clipsX = held.overflowX !== 'visible';
        const clipsY = held.overflowY !== 'visible';
        if (!clipsX && !clipsY) continue;
        const outer = holder.getBoundingClientRect();
        const left = outer.left + holder.clientLeft;
        const top = outer.top + holder.clientTop;
        const right = left + holder.clientWidth;
        const bottom = top + holder.clientHeight;
        if (box.right <= left || box.left >= right || box.bottom <= top || box.top >= bottom) {
          sides.clear();
          break;
        }
        if (clipsX && box.left >= left && box.left - reach < left - 0.5) sides.add('left');
        if (clipsX && box.right <= right && box.right + reach > right + 0.5) sides.add('right');
        if (clipsY && box.top >= top && box.top - reach < top - 0.5) sides.add('top');
        if (clipsY && box.bottom <= bottom && box.bottom + reach > bottom + 0.5) sides.add('bottom');
      }
      if (sides.size > 0) found.push({ sides: [...sides].join(','), html: control.outerHTML.slice(0, 160) });
    }
    if (before instanceof HTMLElement) before.focus({ preventScroll: true });
    else document.activeElement?.blur();
    return found;
  });
}

// Recolours the window as choosing the theme in the settings does, and waits for the colours'
// transitions to end.
async function useTheme(browser, theme) {
  await browser.executeAsync((name, done) => {
    document.documentElement.setAttribute('data-theme', name);
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 200)));
  }, theme);
}

const pageText = (browser) => browser.execute(() => document.querySelector('main')?.textContent ?? document.body.textContent);

describe('accessibility of every screen', () => {
  let app;
  const failures = [];
  const moderate = new Map();

  async function check(browser, screen) {
    for (const theme of THEMES) {
      if (theme !== THEMES[0]) await useTheme(browser, theme);
      for (const violation of await audit(browser, theme === THEMES[0] ? null : COLOUR_RULES)) {
        const nodes = violation.nodes.filter((node) => !exempt(violation.id, node, theme));
        if (nodes.length === 0) continue;
        if (violation.impact === 'critical' || violation.impact === 'serious') {
          for (const node of nodes) failures.push(`${screen} (${theme}): ${violation.id} at ${node.target.join(' ')}: ${node.html}`);
        } else {
          moderate.set(violation.id, (moderate.get(violation.id) ?? 0) + nodes.length);
        }
      }
    }
    await useTheme(browser, THEMES[0]);
    for (const { sides, html } of await clippedRings(browser)) failures.push(`${screen}: the focus ring cut off (${sides}): ${html}`);
  }

  before(async () => {
    app = await launchReady({ size: { width: 1280, height: 800 } });
    const seeded = await app.instance.invoke('seed_demo_data');
    assert.equal(seeded.err, undefined, `seed_demo_data answers: ${seeded.err}`);
    await reloadToMainFrame(app);
  });
  after(async () => {
    await app?.close();
  });

  test('no critical or serious violation on any screen', async () => {
    const { browser } = app.instance;
    const current = (label) =>
      waitFor(
        () =>
          browser.execute(
            (wanted) => document.querySelector('nav[aria-label="Main"] [aria-current="page"]')?.textContent?.includes(wanted),
            label,
          ),
        { what: `the ${label} section selected` },
      );

    for (const section of ['Overview', 'Tasks', 'Reminders']) {
      await clickNamed(browser, 'section[aria-label="Personal"] button', section, { prefix: true });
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
    for (const section of ['Home', 'Tasks', 'Wiki', 'Meetings', 'Topics', 'Actors', 'Deadlines']) {
      await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "${section}")]`)).click();
      await current(section);
      await check(browser, `${MOBILE} ${section}`);
    }

    // The task detail panel, over the project's tasks.
    await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "Tasks")]`)).click();
    await waitFor(
      () =>
        browser.execute(() => {
          const title = document.querySelector('[data-task-id] button[title]:not([aria-label])');
          title?.click();
          return Boolean(title);
        }),
      {
        what: "a task's title",
      },
    );
    await (await browser.$('[data-testid="task-detail"]')).waitForExist({ timeout: 15000 });
    await check(browser, 'task detail');

    // An item of each kind opened from the palette, the palette itself and the create menu.
    const projectId = (await app.instance.invoke('list_projects')).ok.find((p) => p.name === MOBILE).id;
    const items = [
      ['wiki page', (await app.instance.invoke('list_wiki_pages', { projectId })).ok[0].title],
      ['meeting', (await app.instance.invoke('list_meetings', { projectId })).ok[0].title],
    ];
    for (const [kind, name] of items) {
      await browser.keys(['Control', 'k']);
      const field = await browser.$('[cmdk-input]');
      await field.waitForExist({ timeout: 5000 });
      await type(browser, name.slice(0, 12));
      await waitFor(() => browser.execute(() => document.querySelector('[cmdk-item][aria-selected="true"]') !== null), {
        what: `a palette entry for ${name}`,
      });
      if (kind === 'wiki page') await check(browser, 'search palette');
      await browser.keys('Enter');
      await waitFor(
        () => browser.execute((wanted) => [...document.querySelectorAll('main h1')].some((h) => h.textContent.includes(wanted)), name),
        {
          what: `the ${kind} ${name}`,
        },
      );
      await check(browser, kind);
    }

    const newButton = await browser.$('header button[title="New"]');
    await newButton.click();
    await (await browser.$('[role="menu"][aria-label="New"]')).waitForExist({ timeout: 5000 });
    await check(browser, 'create menu');
    await browser.keys('Escape');

    // The slash menu, in a new page's first block.
    await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "Wiki")]`)).click();
    await (await browser.$('button[aria-label="New page"]')).click();
    const titleField = await browser.$('input[aria-label="Page title…"]');
    await titleField.waitForExist({ timeout: 5000 });
    await titleField.setValue('Checked');
    await browser.keys('Enter');
    await waitFor(() => browser.execute(() => document.activeElement?.closest('.ProseMirror') !== null), {
      timeoutMs: 15000,
      what: 'the caret in the new page',
    });
    await type(browser, '/');
    await (await browser.$('[role="dialog"][aria-label="Slash commands"]')).waitForExist({ timeout: 5000 });
    await check(browser, 'slash menu');
    await browser.keys('Escape');

    // The settings, tab by tab.
    await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings', {
      prefix: true,
    });
    const tabs = await browser.execute(() =>
      [...document.querySelectorAll('nav[aria-label="Settings"] button')].map((b) => b.textContent.trim()),
    );
    assert.ok(tabs.length >= 3, `settings tabs ${tabs}`);
    for (const tab of tabs) {
      await clickNamed(browser, 'nav[aria-label="Settings"] button', tab);
      await check(browser, `Settings ${tab}`);
    }

    console.log('moderate violations (rule, nodes):', JSON.stringify([...moderate]));
    assert.equal(failures.length, 0, `critical or serious violations:\n${failures.join('\n')}`);
  });

  // After each action by key the focus is where the next key goes on, never the page's body: a
  // task's title confirmed and its panel closed, a group menu walked and left, the sections editor
  // left, a wiki page renamed from the tree, chosen in the palette and its title edited, a person's
  // names typed in the new-person panel.
  test('by keyboard alone the focus follows every action', async () => {
    const { browser } = app.instance;
    const sections = `//div[@aria-label="${MOBILE} sections"]`;
    const focused = () => browser.execute(() => document.activeElement?.outerHTML.slice(0, 160) ?? 'nothing');
    const focusOn = async (css, what) => {
      let seen = '';
      await waitFor(
        async () =>
          (await browser.execute((wanted) => document.activeElement?.matches(wanted) ?? false, css)) ||
          ((seen = await focused()), false),
        { timeoutMs: 15000, what: () => `the focus on ${what}, seen ${seen}` },
      );
    };
    // Puts the focus on what `css` finds (as Tab would) and presses `key` there.
    const pressOn = async (css, key) => {
      await waitFor(() => browser.execute((wanted) => document.querySelector(wanted) !== null, css), { what: css });
      await browser.execute((wanted) => document.querySelector(wanted).focus(), css);
      await browser.keys(key);
    };

    await clickNamed(browser, 'nav[aria-label="Main"] button', MOBILE, { prefix: true });
    await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "Tasks")]`)).click();
    const shownId = await waitFor(
      () => browser.execute(() => document.querySelector('[data-task-id] button[title]:not([aria-label])')?.closest('[data-task-id]')?.dataset.taskId),
      { what: 'a task in the list' },
    );
    const task = (await app.instance.invoke('list_tasks')).ok.find((t) => t.id === shownId);
    const row = `[data-task-id="${task.id}"] button[title]:not([aria-label])`;
    await pressOn(row, 'Enter');
    const panelTitle = '[data-testid="task-detail"] h2 button';
    await pressOn(panelTitle, 'Enter');
    await focusOn('input[aria-label="Task title"]', 'the title field');
    await type(browser, ' now');
    await browser.keys('Enter');
    await focusOn(panelTitle, 'the task title after Enter');
    await waitFor(async () => (await app.instance.invoke('list_tasks')).ok.find((t) => t.id === task.id)?.title === `${task.title} now`, {
      what: 'the title stored',
    });

    // The group menu: Enter opens it, arrows walk it, Escape closes it back to its button.
    await pressOn('[data-testid="task-detail"] button[data-field="group"]', 'Enter');
    const groupButton = '[role="dialog"][aria-label="Group"] button';
    await pressOn(groupButton, 'Enter');
    await focusOn('[role="dialog"] input[aria-label="Search or create group…"]', 'the group search');
    await type(browser, 'Ops');
    await browser.keys('ArrowDown');
    await focusOn('[data-task-picker] [role="dialog"] button', 'the first choice');
    await browser.keys('Escape');
    await focusOn(groupButton, 'the group button after Escape');
    assert.equal(await browser.execute(() => document.querySelector('[data-task-picker] [role="dialog"]')), null);

    // Escape closes the panel and puts the focus on the task's row.
    await browser.execute((css) => document.querySelector(css).focus(), panelTitle);
    await browser.keys('Escape');
    await focusOn(row, "the task's row");
    assert.equal(await browser.execute(() => document.querySelector('[data-testid="task-detail"]')), null);

    // The sections editor closes on Escape back to "Add section".
    const addSection = `button[title="Add section"]`;
    await pressOn(addSection, 'Enter');
    await (await browser.$(`[role="dialog"][aria-label="Sections in ${MOBILE}"]`)).waitForExist({ timeout: 5000 });
    await browser.keys('Escape');
    await focusOn(addSection, 'Add section');

    // A wiki page renamed from the tree with F2 keeps the focus on its row.
    await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "Wiki")]`)).click();
    const page = (await app.instance.invoke('list_wiki_pages', { projectId: task.projectId })).ok[0];
    const treeTitle = `//li[@role="treeitem"][@aria-label="${page.title}"]/div//button[not(@aria-label)]`;
    await (await browser.$(treeTitle)).waitForExist({ timeout: 15000 });
    await browser.execute((found) => found.focus(), await browser.$(treeTitle));
    await browser.keys('F2');
    await focusOn('li[role="treeitem"] input', 'the rename field');
    await browser.keys('End');
    await type(browser, ' v2');
    await browser.keys('Enter');
    await waitFor(async () => (await app.instance.invoke('list_wiki_pages', { projectId: task.projectId })).ok.find((p) => p.id === page.id)?.title === `${page.title} v2`, {
      what: 'the page renamed',
    });
    await focusOn(`li[role="treeitem"][aria-label="${page.title} v2"] button[aria-keyshortcuts="F2"]`, 'the renamed row');

    // A page chosen in the palette opens with the focus on its title, which Enter edits and
    // Escape leaves, the focus kept on it.
    await browser.keys(['Control', 'k']);
    await focusOn('[cmdk-input]', 'the palette');
    await type(browser, `${page.title} v2`.slice(0, 12));
    await waitFor(() => browser.execute(() => document.querySelector('[cmdk-item][aria-selected="true"]') !== null), {
      what: 'a palette entry',
    });
    await browser.keys('Enter');
    await focusOn('main h1 button', "the page's title");
    await browser.keys('Enter');
    await focusOn('input[aria-label="Page title"]', 'the title field');
    await browser.keys('Escape');
    await focusOn('main h1 button', "the page's title after Escape");

    // In the new-person panel Tab goes from the first name to the last, and a space is typed.
    await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "Actors")]`)).click();
    await pressOn('header button[title="New actor"], header button[aria-label="New actor"]', 'Enter');
    await focusOn('input[aria-label="First name"]', 'the first name');
    await type(browser, 'Ada');
    await browser.keys('Tab');
    await focusOn('input[aria-label="Last name"]', 'the last name');
    await type(browser, 'de Vere');
    await browser.keys('Enter');
    await waitFor(
      async () =>
        ((await app.instance.invoke('list_actors', { projectId: task.projectId })).ok ?? []).some(
          (a) => a.name === 'Ada' && a.lastName === 'de Vere',
        ),
      { what: 'the person stored with both names' },
    );

    // A section chosen in the palette opens with the focus on its first control.
    await browser.keys(['Control', 'k']);
    await focusOn('[cmdk-input]', 'the palette');
    await type(browser, 'Reminders');
    await waitFor(() => browser.execute(() => document.querySelector('[cmdk-item][aria-selected="true"]') !== null), {
      what: 'a palette entry',
    });
    await browser.keys('Enter');
    await focusOn('[data-testid="screen-reminders"] :is(button, input, textarea)', 'the first control of the reminders');
  });
});
