// Closing the window while a block is being written: the window manager's close lets the page save
// what the focused block holds before the program ends, and a page that never answers cannot keep
// the window open. A program killed outright while a block is written still keeps what was typed
// a moment before, the caret never having left the block.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { promisify } from 'node:util';
import {
  createProject,
  createProjectWithPage,
  focusedEditor,
  launchReady,
  recordOf,
  sleep,
  type,
  waitFor,
} from './lib.mjs';

const run = promisify(execFile);

// Running, and not merely waiting to be reaped.
async function running(pid) {
  try {
    const stat = await readFile(`/proc/${pid}/stat`, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  } catch {
    return false;
  }
}

// The window manager's close button: WM_DELETE_WINDOW to the program's window.
async function closeWindow(instance) {
  const id = await instance.windowId();
  await run('python3', [fileURLToPath(new URL('./close-window.py', import.meta.url)), id], {
    env: { ...process.env, DISPLAY: instance.display.display },
  });
}

describe('closing the window', () => {
  let app;
  before(async () => {
    app = await launchReady();
  });
  after(async () => {
    await app?.close();
  });

  test('text typed into a focused block just before the close is in the core after a restart', async () => {
    const { browser } = app.instance;
    await createProject(browser, 'Notes');
    const wiki = await browser.$('//div[@aria-label="Notes sections"]//button[contains(., "Wiki")]');
    await wiki.waitForClickable({ timeout: 15000 });
    await wiki.click();
    await (await browser.$('button[aria-label="New page"]')).click();
    const title = await browser.$('input[aria-label="Page title…"]');
    await title.waitForExist({ timeout: 5000 });
    await title.setValue('Draft');
    await browser.keys('Enter');
    // A new page comes with its first block, the caret in it.
    await waitFor(() => focusedEditor(browser), {
      timeoutMs: 15000,
      what: 'the caret in the new page\'s first block',
    });
    await type(browser, 'Unsaved line');

    const pid = app.instance.programPid;
    await closeWindow(app.instance);
    await waitFor(async () => !(await running(pid)), { timeoutMs: 15000, what: 'the program to end' });

    const instance = await app.restart();
    const projects = (await instance.invoke('list_projects')).ok;
    const pages = (await instance.invoke('list_wiki_pages', { projectId: projects[0].id })).ok;
    const page = pages.find((p) => p.title === 'Draft');
    assert.ok(page, JSON.stringify(pages));
    const tree = (await instance.invoke('get_node_tree', { contextId: page.id, contextType: 'wiki' })).ok;
    assert.equal(tree.length, 1, JSON.stringify(tree));
    assert.deepEqual(tree[0].children[0].content, {
      nodes: [
        {
          type: 'urn:qd:node:rtt:paragraph',
          attrs: { textAlign: null },
          children: [{ type: 'urn:qd:node:rtt:text', text: 'Unsaved line' }],
        },
      ],
    });
  });

  test('a page that never answers the close still lets the window go', async () => {
    const { browser } = app.instance;
    await browser.execute(() => {
      window.__ordelinBeforeClose = () => new Promise(() => {});
    });
    const pid = app.instance.programPid;
    await closeWindow(app.instance);
    await waitFor(async () => !(await running(pid)), { timeoutMs: 15000, what: 'the program to end' });
  });

  test('text typed two seconds before the program is killed is in its page file, the caret never having left', async () => {
    const { browser } = await app.restart();
    await createProjectWithPage(browser, 'Crash', 'Typed');
    const dataDir = (await app.instance.invoke('get_info')).ok.currentDataDir;
    await type(browser, 'Written before the crash');
    await sleep(2000);
    assert.equal(await focusedEditor(browser), true, 'the caret is still in the block');
    const indicator = await browser.execute(
      () => document.querySelector('header [aria-live="polite"]')?.textContent ?? null,
    );
    assert.equal(indicator, 'Saved', 'the header no longer says the text is unsaved');

    const pid = app.instance.programPid;
    process.kill(pid, 'SIGKILL');
    await waitFor(async () => !(await running(pid)), { timeoutMs: 10000, what: 'the program to die' });

    const instance = await app.restart();
    const project = (await instance.invoke('list_projects')).ok.find((p) => p.name === 'Crash');
    const pages = (await instance.invoke('list_wiki_pages', { projectId: project.id })).ok;
    const page = pages.find((p) => p.title === 'Typed');
    assert.ok(page, JSON.stringify(pages));
    const file = JSON.stringify(await recordOf(dataDir, page.id));
    assert.ok(file.includes('Written before the crash'), file);
  });
});
