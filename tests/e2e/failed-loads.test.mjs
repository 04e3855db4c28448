// A data folder holding one task file that does not decode: the tasks views and the rail say that
// the tasks could not be read, naming the file as the core does, and never that there are none;
// once the file is mended, "Try again" shows the tasks.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { clickNamed, launchReady, openProjectSection, reloadToMainFrame, screenshotFolder, waitFor } from './lib.mjs';

const BROKEN = 'zz-broken.json';
const TASK = 'Read the quarterly numbers';

const shots = await screenshotFolder('failed-loads', 300);

const mainText = (browser) => browser.execute(() => document.querySelector('main')?.textContent ?? '');
const alerts = (browser) => browser.execute(() => [...document.querySelectorAll('main [role="alert"]')].map((a) => a.textContent));
const railCount = (browser, group) =>
  browser.execute(
    (name) => {
      const count = document.querySelector(`[role="group"][aria-label="${name}"] [data-testid="count-tasks"]`);
      return count === null ? null : { text: count.textContent, title: count.getAttribute('title') };
    },
    group,
  );

// The tasks screen tells the core's failure, naming the broken file, with a way to try again.
async function seesTheFailure(browser, what) {
  await waitFor(async () => (await alerts(browser)).some((text) => text.includes(BROKEN)), { what: `${what}: the failure` });
  const [alert] = await alerts(browser);
  assert.match(alert, /Couldn't load the tasks/, what);
  assert.match(alert, /invalid JSON/, what);
  assert.match(alert, /Try again/, what);
  assert.doesNotMatch(await mainText(browser), /No tasks yet|No task matches/, what);
}

describe('a task file that does not decode', () => {
  let app;
  let project;
  before(async () => {
    app = await launchReady();
    project = (await app.instance.invoke('create_project', { name: 'Ledger' })).ok;
    assert.ok(project, 'the project is made');
    const made = await app.instance.invoke('create_task', { projectId: project.id, title: TASK, startNow: false });
    assert.equal(made.err, undefined);
    await writeFile(join(app.home.settingsDir, 'tasks', BROKEN), '{"id":"zz-broken","title": ');
    await reloadToMainFrame(app);
  });
  after(() => app?.close());

  test('every tasks view says why, the rail counts no false zero, and trying again after the mend shows the tasks', async () => {
    const { browser } = app.instance;
    const listed = await app.instance.invoke('list_tasks');
    assert.match(listed.err ?? '', new RegExp(`${BROKEN}: invalid JSON`), 'the core refuses the list');

    await clickNamed(browser, '[role="group"][aria-label="Personal"] button', 'Tasks', { prefix: true });
    await seesTheFailure(browser, 'the personal list');
    await waitFor(async () => (await railCount(browser, 'Personal')) !== null, { what: 'the rail marking its count' });
    const personal = await railCount(browser, 'Personal');
    assert.equal(personal.text.startsWith('!'), true, `the rail's count: ${personal.text}`);
    assert.match(personal.title, new RegExp(BROKEN));
    await shots.take(browser, 'personal-list.png');

    await clickNamed(browser, 'header [role="group"][aria-label="Layout"] button', 'Board');
    await seesTheFailure(browser, 'the personal board');
    await shots.take(browser, 'personal-board.png');

    await openProjectSection(browser, 'Ledger', 'Tasks');
    await seesTheFailure(browser, "the project's board");
    await clickNamed(browser, 'header [role="group"][aria-label="Layout"] button', 'List');
    await seesTheFailure(browser, "the project's list");
    const inProject = await railCount(browser, 'Ledger sections');
    assert.equal(inProject?.text.startsWith('!'), true, "the project's rail count is marked failed");

    await rm(join(app.home.settingsDir, 'tasks', BROKEN));
    await clickNamed(browser, 'main [role="alert"] button', 'Try again');
    await waitFor(async () => (await mainText(browser)).includes(TASK), { what: 'the task after trying again' });
    assert.deepEqual(await alerts(browser), []);
    await waitFor(async () => (await railCount(browser, 'Ledger sections'))?.text === '1', { what: "the project's count" });
    await shots.take(browser, 'mended.png');
  });
});
