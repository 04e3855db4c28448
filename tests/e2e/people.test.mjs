// People and stand-ups in the real window, across one restart: a person added with an attribute
// and renamed (the stored numbers and nested object of their attributes stay exactly as they were
// in the file), today's stand-up written with one note, a future day typed into the day field and
// refused, a past one typed and written, and what the restarted program and the record files hold
// afterwards. Screenshots of both screens at the smallest window and in each theme are kept for a
// look.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdir, readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { dateFieldText, focusedEditor, launch, screenshotFolder, type, typeDateParts, waitFor, xkeys } from './lib.mjs';

const WIDTH = 1400;
const HEIGHT = 900;
const MIN_WIDTH = 900;
const MIN_HEIGHT = 600;
const PARAGRAPH = 'urn:qd:node:rtt:paragraph';

// The local calendar day, as the page and the core both count it.
function dayText(offset = 0) {
  const date = new Date();
  date.setDate(date.getDate() + offset);
  const pad = (n) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

async function click(browser, xpath) {
  const element = await browser.$(xpath);
  await element.waitForClickable({ timeout: 15000 });
  await element.click();
  return element;
}

const paneTitle = (browser) =>
  browser.execute(() => document.querySelector('aside h2')?.textContent ?? null);

const cards = (browser) =>
  browser.execute(() =>
    Array.from(document.querySelectorAll('button[aria-pressed]')).map((b) => b.getAttribute('aria-label')),
  );

const textOfPage = (browser) => browser.execute(() => document.body.innerText);

async function storedActor(app, id) {
  const answer = await app.instance.invoke('get_actor', { id });
  assert.equal(answer.err, undefined, answer.err);
  return answer.ok;
}

async function openSection(browser, project, label, testId) {
  await click(browser, `//div[@aria-label="${project} sections"]//button[contains(., "${label}")]`);
  let seen = null;
  await waitFor(async () => (seen = await browser.execute((id) => document.querySelector(`[data-testid="${id}"]`) !== null, testId)), {
    what: () => `the ${label} section, seen ${seen}`,
  });
}

// A day as the date field's segments show it in this locale, and as they are typed.
const shownDay = (day) => day.replace(/^(\d{4})-(\d{2})-(\d{2})$/, '$2/$3/$1');
const typedDay = (day) => shownDay(day).split('/');

async function themedShots(app, shots, name) {
  const { browser } = app.instance;
  for (const theme of ['default', 'neon', 'paper']) {
    await browser.execute((t) => (document.documentElement.dataset.theme = t), theme);
    await shots.take(browser, `${name}-${theme}.png`);
  }
  await browser.execute(() => (document.documentElement.dataset.theme = 'default'));
}

describe('people and stand-ups in the window', () => {
  let app;
  let shots;
  const ids = {};
  before(async () => {
    app = await launch();
    shots = await screenshotFolder('people');
    await app.instance.resize(WIDTH, HEIGHT);
  });
  after(async () => {
    console.log(`screenshots in ${shots?.folder}`);
    await app?.close();
  });

  test('a person added and renamed keeps their stored attributes; today is written, a typed future day refused and a typed past one written', async () => {
    let { browser } = app.instance;
    await click(browser, '//button[@aria-label="New project"]');
    const name = await browser.$('input[aria-label="Project name"]');
    await name.waitForExist({ timeout: 5000 });
    await name.setValue('Crew');
    await browser.keys('Enter');
    let projects = [];
    await waitFor(async () => (projects = (await app.instance.invoke('list_projects')).ok ?? []).length === 1, {
      what: 'the project',
    });
    ids.project = projects[0].id;
    const sections = await app.instance.invoke('set_project_sections', {
      id: ids.project,
      sections: ['wiki', 'actors', 'standups'],
    });
    assert.equal(sections.err, undefined, sections.err);
    await browser.refresh();
    await waitFor(() => browser.execute(() => typeof window.__ordelin === 'object' && document.readyState === 'complete'), {
      what: 'the page again',
    });

    await openSection(browser, 'Crew', 'Actors', 'screen-actors');
    await (await browser.$('//*[normalize-space()="No actors yet"]')).waitForExist({ timeout: 15000 });
    await click(browser, '//header//button[@aria-label="New actor"]');
    const first = await browser.$('//*[@data-testid="create-panel"]//input[@aria-label="First name"]');
    await first.waitForExist({ timeout: 5000 });
    await type(browser, 'Ann');
    await click(browser, '//*[@data-testid="create-panel"]//input[@aria-label="Last name"]');
    await type(browser, 'Lee');
    await browser.keys('Enter');
    await waitFor(async () => (await paneTitle(browser)) === 'Ann Lee', { what: 'the pane of Ann Lee' });
    const listed = (await app.instance.invoke('list_actors', { projectId: ids.project })).ok;
    assert.deepEqual(listed.map((a) => [a.name, a.lastName, a.attributes]), [['Ann', 'Lee', {}]]);
    ids.actor = listed[0].id;

    await click(browser, '//aside//button[normalize-space()="Add attribute"]');
    await click(browser, '//aside//input[@aria-label="Attribute key"]');
    await type(browser, 'role');
    await click(browser, '//aside//input[@aria-label="Attribute value"]');
    await type(browser, 'lead');
    await click(browser, '//aside//h2');
    await waitFor(async () => JSON.stringify((await storedActor(app, ids.actor)).attributes) === '{"role":"lead"}', {
      what: 'the typed attribute stored',
    });

    // Values the editor can only show as text: a number and a nested object, put there by the core.
    const kept = { n: 1, o: { x: 1 }, role: 'lead' };
    const put = await app.instance.invoke('update_actor', { id: ids.actor, name: 'Ann', lastName: 'Lee', attributes: kept });
    assert.equal(put.err, undefined, put.err);
    await browser.refresh();
    await waitFor(async () => (await paneTitle(browser)) === 'Ann Lee', { timeoutMs: 20000, what: 'the pane again' });
    const values = await browser.execute(() =>
      Array.from(document.querySelectorAll('aside input[aria-label="Attribute value"]')).map((i) => i.value),
    );
    assert.deepEqual([...values].sort(), ['1', 'lead', '{"x":1}']);
    const actorFile = join(app.home.settingsDir, ids.project, 'actors', `${ids.actor}.json`);
    ids.storedAttributes = JSON.stringify(JSON.parse(await readFile(actorFile, 'utf8')).attributes);
    await click(browser, '//aside//input[@aria-label="First name"]');
    await browser.keys(['Control', 'a']);
    await browser.keys('Backspace');
    await type(browser, 'Anna');
    await click(browser, '//aside//h2');
    let seenName = null;
    await waitFor(async () => (seenName = (await storedActor(app, ids.actor)).name) === 'Anna', { what: () => `the rename stored, seen ${seenName}` });
    await waitFor(async () => JSON.stringify(await cards(browser)) === '["Anna Lee"]', { what: 'the renamed card' });
    await shots.take(browser, 'people-wide.png');
    await app.instance.resize(MIN_WIDTH, MIN_HEIGHT);
    await themedShots(app, shots, 'people-min');
    await app.instance.resize(WIDTH, HEIGHT);

    await openSection(browser, 'Crew', 'Standups', 'screen-standups');
    await (await browser.$('//*[normalize-space()="No standups yet — write today\'s."]')).waitForExist({ timeout: 15000 });
    await click(browser, '//header//button[@aria-label="Today\'s standup"]');
    await waitFor(async () => (await dateFieldText(browser, 'Standup for')) === shownDay(dayText()), {
      what: 'the pane on today',
    });
    // A quick double click writes the day once: no "already exists" refusal follows.
    const writeButton = await browser.$('//button[normalize-space()="Write this day\'s standup"]');
    await writeButton.waitForClickable({ timeout: 15000 });
    await writeButton.doubleClick();
    assert.equal(await browser.execute(() => document.querySelector('aside [role="alert"]')?.textContent ?? null), null);
    await waitFor(() => focusedEditor(browser), {
      what: 'the new note to take the focus',
    });
    await type(browser, 'Shipped the pane');
    await click(browser, '//aside//span[normalize-space()="Standup for"]');
    let standups = [];
    await waitFor(async () => (standups = (await app.instance.invoke('list_standups', { projectId: ids.project })).ok ?? []).length === 1, {
      what: 'the stand-up in the core',
    });
    ids.standup = standups[0].id;
    assert.equal(standups[0].day, dayText());
    await waitFor(
      async () => JSON.stringify((await app.instance.invoke('get_node_tree', { contextId: ids.standup, contextType: 'standup' })).ok).includes('Shipped the pane'),
      { what: 'the note saved' },
    );

    // A day typed with real keys: the pane stays where it is until Return says the day is whole.
    await typeDateParts(app, 'Standup for', typedDay(dayText(1)));
    assert.ok((await textOfPage(browser)).includes('Shipped the pane'), "today's note while the day is typed");
    await xkeys(app, 'key', 'Return');
    await waitFor(async () => (await textOfPage(browser)).includes('Not a day a standup can be written for — pick a day that has happened.'), {
      what: 'the future day refused',
    });
    await themedShots(app, shots, 'standups-refused');
    await click(browser, '//aside//span[normalize-space()="Standup for"]');
    await waitFor(async () => (await dateFieldText(browser, 'Standup for')) === shownDay(dayText()), {
      what: 'the day back on today',
    });
    await typeDateParts(app, 'Standup for', typedDay(dayText(-2)));
    assert.ok((await textOfPage(browser)).includes('Shipped the pane'), "today's note while the day is typed");
    await xkeys(app, 'key', 'Return');
    await click(browser, '//button[normalize-space()="Write this day\'s standup"]');
    await waitFor(async () => (standups = (await app.instance.invoke('list_standups', { projectId: ids.project })).ok ?? []).length === 2, {
      what: 'the typed day written',
    });
    ids.pastStandup = standups.find((s) => s.id !== ids.standup).id;
    await click(browser, '//header//button[@aria-label="Today\'s standup"]');
    await waitFor(async () => (await textOfPage(browser)).includes('Shipped the pane'), { what: "today's pane again" });
    await app.instance.resize(MIN_WIDTH, MIN_HEIGHT);
    await themedShots(app, shots, 'standups-min');
    await app.instance.resize(WIDTH, HEIGHT);
  });

  test('after a restart everything is as left, and the record files hold it', async () => {
    const { browser } = await app.restart();
    await app.instance.resize(WIDTH, HEIGHT);
    await waitFor(async () => (await textOfPage(browser)).includes('Shipped the pane'), {
      timeoutMs: 20000,
      what: "today's note again",
    });
    await openSection(browser, 'Crew', 'Actors', 'screen-actors');
    await waitFor(async () => JSON.stringify(await cards(browser)) === '["Anna Lee"]', { what: 'the card again' });

    const actorFile = join(app.home.settingsDir, ids.project, 'actors', `${ids.actor}.json`);
    const actor = JSON.parse(await readFile(actorFile, 'utf8'));
    assert.deepEqual([actor.name, actor.lastName], ['Anna', 'Lee']);
    // The rename wrote the attributes back exactly as the file held them before.
    assert.deepStrictEqual(actor.attributes, { n: 1, o: { x: 1 }, role: 'lead' });
    assert.equal(JSON.stringify(actor.attributes), ids.storedAttributes);

    const folder = join(app.home.settingsDir, ids.project, 'standups');
    assert.deepEqual((await readdir(folder)).sort(), [`${ids.standup}.json`, `${ids.pastStandup}.json`].sort());
    const standup = JSON.parse(await readFile(join(folder, `${ids.standup}.json`), 'utf8'));
    assert.equal(standup.day, dayText());
    const past = JSON.parse(await readFile(join(folder, `${ids.pastStandup}.json`), 'utf8'));
    assert.equal(past.day, dayText(-2), 'the day typed in the day field');
    const group = standup.nodes.find((n) => n.type === 'urn:qd:node:standup-content-group');
    assert.deepEqual(group.content, {
      nodes: [{ type: PARAGRAPH, attrs: { textAlign: null }, children: [{ type: 'urn:qd:node:rtt:text', text: 'Shipped the pane' }] }],
    });

    // A long name wraps on its card and is cut short in the pane's title.
    const long = await app.instance.invoke('create_actor', {
      projectId: ids.project,
      name: 'Bartholomew-Maximilian Constantinople',
      lastName: 'Featherstonehaugh-Worthington-Smythe',
    });
    assert.equal(long.err, undefined, long.err);
    await browser.refresh();
    await waitFor(async () => (await cards(browser)).length === 2, { timeoutMs: 20000, what: 'both cards' });
    await click(browser, '//button[starts-with(@aria-label, "Bartholomew")]');
    await app.instance.resize(MIN_WIDTH, MIN_HEIGHT);
    await shots.take(browser, 'people-long-name.png');
  });
});
