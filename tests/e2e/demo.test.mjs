// The demonstration data and the data reset in the real window, in one journey over a fresh data
// folder: seed from the settings' data tab, open both demo projects and every section of one,
// then erase everything with the two-click confirmation and see the projects gone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, sleep, waitFor } from './lib.mjs';

const MOBILE = 'Pellowyn Rider App';
const MARKETING = 'Pellowyn Marketing';
const SECTIONS = ['Home', 'Tasks', 'Wiki', 'Meetings', 'Topics', 'Actors', 'Deadlines'];

// Screenshots outlive the program's temporary HOME, so they can be looked at after the run.
const shots = await mkdtemp(join(tmpdir(), 'ordelin-demo-e2e-'));

async function screenshot(browser, name) {
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
  await sleep(500);
  await browser.saveScreenshot(join(shots, name));
}

// Clicks the first element matching `selector` whose text or accessible name is `name` (or, with
// `prefix`, begins with it).
async function click(browser, selector, name, { prefix = false } = {}) {
  const clicked = await browser.execute(
    (css, wanted, byPrefix) => {
      const matches = (text) => (byPrefix ? text?.startsWith(wanted) : text === wanted);
      const found = [...document.querySelectorAll(css)].find(
        (element) => matches(element.getAttribute('aria-label')) || matches(element.textContent.trim()),
      );
      found?.click();
      return Boolean(found);
    },
    selector,
    name,
    prefix,
  );
  assert.ok(clicked, `found ${selector} named ${name}`);
}

const headerTitle = (browser) => browser.execute(() => document.querySelector('header h1')?.textContent ?? null);
const pageText = (browser) => browser.execute(() => document.body.textContent);
// The names of the projects the rail lists (its project buttons are named after them).
const railProjects = (browser) =>
  browser.execute((names) => {
    const labels = [...document.querySelectorAll('nav[aria-label="Main"] button[aria-label]')].map((b) =>
      b.getAttribute('aria-label'),
    );
    return names.filter((name) => labels.some((label) => label.startsWith(name)));
  }, [MOBILE, MARKETING]);
const dataCardText = (browser) =>
  browser.execute(() => document.querySelector('section[aria-labelledby="settings-data-bootstrap"]')?.textContent ?? '');

async function openDataTab(browser) {
  await click(browser, 'nav[aria-label="Main"] button', 'Settings', { prefix: true });
  await waitFor(async () => (await headerTitle(browser)) === 'Settings', { what: 'the settings section' });
  await click(browser, 'nav[aria-label="Settings"] button', 'Data');
  await waitFor(async () => (await dataCardText(browser)).includes('Seed demo project'), { what: 'the data tab' });
}

describe('demo data and the data reset in the window', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots}`);
  });

  test('seed, open both projects and every section of one, then erase everything', async () => {
    const { browser } = app.instance;
    await waitFor(() => browser.execute(() => document.querySelector('nav[aria-label="Main"]') !== null), {
      timeoutMs: 30000,
      what: 'the main frame',
    });
    await openDataTab(browser);
    await click(browser, 'button', 'Seed Demo Project');
    await waitFor(async () => (await dataCardText(browser)).includes('Demo project seeded!'), {
      timeoutMs: 30000,
      what: 'the seeded line',
    });
    await waitFor(async () => (await railProjects(browser)).length === 2, { what: 'both projects in the rail' });
    assert.deepEqual((await railProjects(browser)).sort(), [MARKETING, MOBILE].sort());
    // The tab in every theme, at the default size and at the smallest the window takes.
    for (const [width, height] of [[1280, 800], [900, 600]]) {
      await app.instance.resize(width, height);
      for (const theme of ['default', 'neon', 'paper']) {
        await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
        await screenshot(browser, `data-seeded-${width}x${height}-${theme}.png`);
      }
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(1280, 800);

    // Both projects open; every section of the first shows its own screen.
    await click(browser, 'nav[aria-label="Main"] button', MARKETING, { prefix: true });
    await waitFor(() => browser.$(`//div[@aria-label="${MARKETING} sections"]`).isExisting(), {
      what: `the ${MARKETING} sections`,
    });
    await click(browser, 'nav[aria-label="Main"] button', MOBILE, { prefix: true });
    const sections = `//div[@aria-label="${MOBILE} sections"]`;
    await waitFor(() => browser.$(sections).isExisting(), { what: `the ${MOBILE} sections` });
    const shown = [];
    for (const section of SECTIONS) {
      await (await browser.$(`${sections}//button[starts-with(normalize-space(.), "${section}")]`)).click();
      await waitFor(
        () =>
          browser.execute(
            (label) => document.querySelector('nav[aria-label="Main"] [aria-current="page"]')?.textContent?.includes(label),
            section,
          ),
        { what: `the ${section} section selected` },
      );
      shown.push(section);
      await screenshot(browser, `section-${section.toLowerCase()}.png`);
      if (section === 'Tasks') {
        await waitFor(async () => (await pageText(browser)).includes('Route rendering performance'), {
          what: 'the demo tasks',
        });
      }
    }
    assert.deepEqual(shown, SECTIONS);
    // The rail counts what each section of the project holds.
    const counts = await browser.execute(
      (group) =>
        [...document.querySelectorAll(`div[aria-label="${group}"] button`)].map((row) => row.textContent.trim()),
      `${MOBILE} sections`,
    );
    assert.deepEqual(counts, ['Home', 'Tasks6', 'Wiki4', 'Meetings3', 'Topics2', 'Actors3', 'Deadlines4', 'Add section']);
    await screenshot(browser, 'demo-project-tasks.png');

    // The reset: one click arms it, the second erases.
    await openDataTab(browser);
    await click(browser, 'button', 'Purge All Data');
    await waitFor(async () => (await dataCardText(browser)).includes('Are you sure? Click again to confirm.'), {
      what: 'the warning',
    });
    assert.equal((await app.instance.invoke('list_projects')).ok.length, 2, 'one click erases nothing');
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
      await screenshot(browser, `data-armed-${theme}.png`);
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await click(browser, 'button', 'Confirm Purge');
    await waitFor(async () => (await dataCardText(browser)).includes('All data erased.'), {
      timeoutMs: 30000,
      what: 'the erased line',
    });
    await waitFor(async () => (await railProjects(browser)).length === 0, { what: 'the projects gone from the rail' });
    assert.equal(await headerTitle(browser), 'Settings');
    assert.deepEqual(await app.instance.invoke('list_projects'), { ok: [] });
    assert.deepEqual(await app.instance.invoke('list_tasks'), { ok: [] });
    await screenshot(browser, 'data-erased.png');
  });
});
