// A program killed while the caret is still in a block: what was typed a moment before is in the
// page's record file when the program starts again, without the block ever losing the focus.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { createProjectWithPage, launchReady, recordOf, sleep, type, waitFor } from './lib.mjs';

// Running, and not merely waiting to be reaped.
async function running(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

const indicator = (browser) =>
  browser.execute(() => document.querySelector('header [aria-live="polite"]')?.textContent ?? null);

describe('a program killed while a block is being written', () => {
  let app;
  before(async () => {
    app = await launchReady();
  });
  after(async () => {
    await app?.close();
  });

  test('keeps the text typed two seconds before the kill, the caret still in the block', async () => {
    const { browser } = app.instance;
    await createProjectWithPage(browser, 'Notes', 'Draft');
    const dataDir = (await app.instance.invoke('get_info')).ok.currentDataDir;
    await type(browser, 'Written before the crash');
    await sleep(2000);
    // The caret never left the block, and the header no longer says the text is unsaved.
    assert.equal(
      await browser.execute(() => document.activeElement?.closest('.ProseMirror') !== null),
      true,
      'the caret is still in the block',
    );
    assert.equal(await indicator(browser), 'Saved');

    const pid = app.instance.programPid;
    process.kill(pid, 'SIGKILL');
    await waitFor(async () => !(await running(pid)), { timeoutMs: 10000, what: 'the program to die' });

    const instance = await app.restart();
    const projects = (await instance.invoke('list_projects')).ok;
    const page = (await instance.invoke('list_wiki_pages', { projectId: projects[0].id })).ok.find(
      (p) => p.title === 'Draft',
    );
    assert.ok(page, 'the page is there after the restart');
    const file = JSON.stringify(await recordOf(dataDir, page.id));
    assert.ok(file.includes('Written before the crash'), file);
  });
});
