// The project home and the overview in the real window, over data made through the core's own
// commands: a project's home with its cards and next tasks; the overview with a filter changed,
// which the restarted program keeps, showing what the data holds. Screenshots at the smallest
// window size, with a long project name, in each theme.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clickNamed, launchReady, screenshotFolder, waitFor, waitForMainFrame } from './lib.mjs';

const WIDTH = 900;
const HEIGHT = 600;
const LONG_NAME = 'Borealis: the northern survey with a name far too long for any card to hold in one line';
const THEMES = ['default', 'neon', 'paper'];

const dayFromToday = (offset) => {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
};

// Yesterday at noon is one day overdue whatever the hour the test runs at.
const yesterdayNoon = () => {
  const date = new Date();
  date.setDate(date.getDate() - 1);
  date.setHours(12, 0, 0, 0);
  return date;
};

async function ok(app, cmd, args) {
  const answer = await app.instance.invoke(cmd, args);
  assert.equal(answer.err, undefined, `${cmd} answers: ${answer.err}`);
  return answer.ok;
}

// What the page shows of one element found by a CSS selector and an accessible name.
function textOf(browser, css, name) {
  return browser.execute(
    (selector, wanted) =>
      [...document.querySelectorAll(selector)]
        .find((element) => element.getAttribute('aria-label') === wanted)
        ?.textContent.trim() ?? null,
    css,
    name,
  );
}

function listed(browser, css, name) {
  return browser.execute(
    (selector, wanted) => {
      const box = [...document.querySelectorAll(selector)].find((element) => element.getAttribute('aria-label') === wanted);
      return box ? [...box.querySelectorAll('li')].map((li) => li.textContent.trim()) : null;
    },
    css,
    name,
  );
}

// Clicks the rail's button for `name` (its accessible name begins with it) once the rail has it.
async function openFromRail(browser, name) {
  await waitFor(
    () =>
      browser.execute(
        (wanted) =>
          [...document.querySelectorAll('nav[aria-label="Main"] button')].some((button) =>
            button.getAttribute('aria-label')?.startsWith(wanted),
          ),
        name,
      ),
    { timeoutMs: 20000, what: `${name} in the rail` },
  );
  await clickNamed(browser, 'nav[aria-label="Main"] button', name, { prefix: true });
}

function scrollTo(browser, card) {
  return browser.execute(
    (name) => document.querySelector(`article[aria-label="${CSS.escape(name)}"]`)?.scrollIntoView({ block: 'start' }),
    card,
  );
}

async function inEachTheme(browser, shots, name) {
  for (const theme of THEMES) {
    await browser.execute((value) => (document.documentElement.dataset.theme = value), theme);
    await shots.take(browser, `${name}-${theme}.png`);
  }
  await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
}

describe('project home and overview', () => {
  let app;
  let shots;
  const made = {};

  before(async () => {
    app = await launchReady({ size: { width: WIDTH, height: HEIGHT } });
    shots = await screenshotFolder('overview');
    const apollo = await ok(app, 'create_project', { name: 'Apollo' });
    const borealis = await ok(app, 'create_project', { name: LONG_NAME });
    made.apollo = apollo.id;
    made.borealis = borealis.id;
    const launch = await ok(app, 'create_deadline', {
      projectId: apollo.id,
      name: 'Launch review',
      dateIso: dayFromToday(3),
      description: '',
    });
    const titles = ['Write the launch plan', 'Book the hall', 'Send the invitations'];
    const tasks = [];
    for (const title of titles) tasks.push(await ok(app, 'create_task', { projectId: apollo.id, title, startNow: false }));
    await ok(app, 'set_task_deadline', { id: tasks[0].id, deadlineId: launch.id });
    await ok(app, 'set_task_deadline', { id: tasks[1].id, deadlineId: launch.id });
    await ok(app, 'set_task_priority', { id: tasks[1].id, priority: 'urgent' });
    await ok(app, 'set_task_builtin_status', { id: tasks[2].id, status: 'done' });
    await ok(app, 'create_actor', { projectId: apollo.id, name: 'Mira', lastName: 'Lind' });
    await ok(app, 'create_task', {
      projectId: borealis.id,
      title: 'Chart the coastline of the northern islands before the ice comes back in autumn',
      startNow: true,
    });
    await ok(app, 'create_reminder', {
      projectId: borealis.id,
      nodeId: '',
      contextId: '',
      contextType: '',
      message: 'Call the harbour master',
      triggerAtIso: yesterdayNoon().toISOString(),
    });
    // The page read its lists before the data was there.
    await app.instance.browser.refresh();
    await waitForMainFrame(app.instance.browser);
  });

  after(async () => {
    await app?.close();
  });

  test("a project's home shows its cards and next tasks", async () => {
    const browser = app.instance.browser;
    await openFromRail(browser, 'Apollo');
    await waitFor(() => browser.execute(() => document.querySelector('[data-testid="screen-home"] h2')?.textContent === 'Apollo'), {
      what: "Apollo's home",
    });
    await waitFor(
      async () => (await listed(browser, 'section', 'Up next'))?.length === 2,
      { what: async () => `two tasks up next, not ${JSON.stringify(await listed(browser, 'section', 'Up next'))}` },
    );
    const upNext = await listed(browser, 'section', 'Up next');
    assert.deepEqual(
      upNext.map((row) => row.replace(/(Today|Tomorrow|\w{3})$/, '').trim()),
      ['Write the launch plan', 'Book the hall'],
    );
    const card = await browser.execute(() => {
      const button = [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Open tasks'));
      const bar = button?.querySelector('[role="progressbar"]');
      return { text: button?.textContent, done: bar?.getAttribute('aria-valuenow'), total: bar?.getAttribute('aria-valuemax') };
    });
    assert.match(card.text, /^Open tasks2/);
    assert.match(card.text, /2 due within 7 days$/);
    assert.deepEqual([card.done, card.total], ['1', '3']);
    const next = await browser.execute(
      () => [...document.querySelectorAll('button')].find((b) => b.textContent.startsWith('Next deadline'))?.textContent,
    );
    assert.match(next, /^Next deadlineLaunch reviewDue /);
    const meta = await browser.execute(() => document.querySelector('[data-testid="screen-home"] h2')?.nextElementSibling?.textContent);
    assert.match(meta, /Set deadline.*1 person · edited /);
    await inEachTheme(browser, shots, `home-${WIDTH}x${HEIGHT}`);

    await openFromRail(browser, LONG_NAME);
    await waitFor(() => browser.execute((name) => document.querySelector('[data-testid="screen-home"] h2')?.textContent === name, LONG_NAME), {
      what: 'the long-named home',
    });
    await waitFor(() => browser.execute(() => document.body.textContent.includes('Nothing due')), { what: 'Nothing due' });
    await inEachTheme(browser, shots, `home-long-${WIDTH}x${HEIGHT}`);
  });

  test('the overview keeps a changed filter over a restart and shows what the data holds', async () => {
    let browser = app.instance.browser;
    await openFromRail(browser, 'Overview');
    const kind = async (label) =>
      browser.execute(
        (wanted) =>
          document
            .querySelector('[role="group"][aria-label="Kind"]')
            ?.querySelector(`button[aria-pressed="true"]`)?.textContent === wanted,
        label,
      );
    await waitFor(() => kind('All'), { timeoutMs: 20000, what: 'the overview with its filters' });
    await waitFor(async () => (await textOf(browser, 'article', 'Apollo')) !== null, { what: "Apollo's card" });
    assert.deepEqual(await listed(browser, 'section[aria-label="Needs attention"]', 'Needs attention'), [
      'Call the harbour masterReminder1 day overdue',
    ]);
    await inEachTheme(browser, shots, `overview-${WIDTH}x${HEIGHT}`);
    await scrollTo(browser, LONG_NAME);
    await inEachTheme(browser, shots, `overview-cards-${WIDTH}x${HEIGHT}`);

    await clickNamed(browser, '[role="group"][aria-label="Kind"] button', 'Tasks');
    await waitFor(() => kind('Tasks'), { what: 'the Tasks kind pressed' });
    await waitFor(
      async () => (await ok(app, 'get_overview_filters', {})).resourceType === 'tasks',
      { what: 'the filter saved' },
    );

    await app.restart();
    browser = app.instance.browser;
    await waitForMainFrame(browser);
    await app.instance.resize(WIDTH, HEIGHT);
    await openFromRail(browser, 'Overview');
    await waitFor(() => kind('Tasks'), { timeoutMs: 20000, what: 'the Tasks kind kept after the restart' });
    await waitFor(async () => (await listed(browser, 'article', 'Apollo')) !== null, { what: "Apollo's card" });
    assert.deepEqual(await listed(browser, 'article', 'Apollo'), ['Book the hallUrgent', 'Write the launch planUnset']);
    assert.deepEqual(await listed(browser, 'article', LONG_NAME), [
      'Chart the coastline of the northern islands before the ice comes back in autumnUnset',
    ]);
    const heading = await browser.execute(() => document.querySelector('[data-testid="screen-overview"] h2')?.nextElementSibling?.textContent);
    assert.equal(heading, '2 projects · 3 open tasks · 1 overdue');
    await scrollTo(browser, 'Apollo');
    await inEachTheme(browser, shots, `overview-tasks-${WIDTH}x${HEIGHT}`);
  });
});
