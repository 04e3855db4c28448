// The demonstration data and the data reset in the real window, in one journey over a fresh data
// folder: seed from the settings' data tab, open both demo projects and every section of one,
// then erase everything with the two-click confirmation and see the projects gone.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { clickNamed, launch, screenshotFolder, waitFor, waitForMainFrame } from './lib.mjs';

const MOBILE = 'Pellowyn Rider App';
const MARKETING = 'Pellowyn Marketing';
const SECTIONS = ['Home', 'Tasks', 'Wiki', 'Meetings', 'Topics', 'Actors', 'Deadlines'];

const shots = await screenshotFolder('demo', 500);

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
  await clickNamed(browser, 'nav[aria-label="Main"] button', 'Settings', { prefix: true });
  await waitFor(async () => (await headerTitle(browser)) === 'Settings', { what: 'the settings section' });
  await clickNamed(browser, 'nav[aria-label="Settings"] button', 'Data');
  await waitFor(async () => (await dataCardText(browser)).includes('Seed demo project'), { what: 'the data tab' });
}

describe('demo data and the data reset in the window', () => {
  let app;
  before(async () => {
    app = await launch();
  });
  after(async () => {
    await app?.close();
    console.log(`screenshots in ${shots.folder}`);
  });

  test('seed, open both projects and every section of one, then erase everything', async () => {
    const { browser } = app.instance;
    await waitForMainFrame(browser);
    await openDataTab(browser);
    await clickNamed(browser, 'button', 'Seed Demo Project');
    await waitFor(async () => (await dataCardText(browser)).includes('Demo project seeded!'), {
      timeoutMs: 30000,
      what: 'the seeded line',
    });
    await waitFor(async () => (await railProjects(browser)).length === 2, { what: 'both projects in the rail' });
    assert.deepEqual((await railProjects(browser)).sort(), [MARKETING, MOBILE].sort());
    // The card names the project the seeding wrote.
    assert.ok((await dataCardText(browser)).includes(`Creates a "${MOBILE}" project`));
    // The tab in every theme, at the default size and at the smallest the window takes.
    for (const [width, height] of [[1280, 800], [900, 600]]) {
      await app.instance.resize(width, height);
      for (const theme of ['default', 'neon', 'paper']) {
        await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
        await shots.take(browser, `data-seeded-${width}x${height}-${theme}.png`);
      }
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await app.instance.resize(1280, 800);

    // Both projects open; every section of the first shows its own screen.
    await clickNamed(browser, 'nav[aria-label="Main"] button', MARKETING, { prefix: true });
    await waitFor(() => browser.$(`//div[@aria-label="${MARKETING} sections"]`).isExisting(), {
      what: `the ${MARKETING} sections`,
    });
    await clickNamed(browser, 'nav[aria-label="Main"] button', MOBILE, { prefix: true });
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
      await shots.take(browser, `section-${section.toLowerCase()}.png`);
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
    assert.deepEqual(counts, ['Home', 'Tasks 6', 'Wiki 4', 'Meetings 3', 'Topics 2', 'Actors 3', 'Deadlines 4', 'Add section']);
    await shots.take(browser, 'demo-project-tasks.png');

    // The reset: one click arms it, the second erases.
    await openDataTab(browser);
    await clickNamed(browser, 'button', 'Purge All Data');
    await waitFor(async () => (await dataCardText(browser)).includes('Are you sure? Click again to confirm.'), {
      what: 'the warning',
    });
    assert.equal((await app.instance.invoke('list_projects')).ok.length, 2, 'one click erases nothing');
    for (const theme of ['default', 'neon', 'paper']) {
      await browser.execute((name) => (document.documentElement.dataset.theme = name), theme);
      await shots.take(browser, `data-armed-${theme}.png`);
    }
    await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
    await clickNamed(browser, 'button', 'Confirm Purge');
    await waitFor(async () => (await dataCardText(browser)).includes('All data erased.'), {
      timeoutMs: 30000,
      what: 'the erased line',
    });
    await waitFor(async () => (await railProjects(browser)).length === 0, { what: 'the projects gone from the rail' });
    assert.equal(await headerTitle(browser), 'Settings');
    assert.deepEqual(await app.instance.invoke('list_projects'), { ok: [] });
    assert.deepEqual(await app.instance.invoke('list_tasks'), { ok: [] });
    await shots.take(browser, 'data-erased.png');
  });
});
