// Link previews in the real window: a pasted issue link becomes a card that loads from a stand-in
// of the cloud service, a pasted ordinary link becomes a chip, and both are in the page's file
// after a restart. The program here is $ORDELIN_E2E_PROGRAM, the program with the stand-in inside
// it (tools/ordelin-e2e-program), which answers an issue KEY as "Summary of KEY", in progress, a
// bug of the issue's project.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createProject, focusedEditor, launchReady, repoRoot, waitFor } from './lib.mjs';

process.env.ORDELIN_PROGRAM = resolve(
  process.env.ORDELIN_E2E_PROGRAM ?? join(repoRoot, 'build/release/tools/ordelin-e2e-program/ordelin-e2e-program'),
);

const ISSUE = 'https://team1.atlassian.net/browse/PROJ-7';
const PLAIN = 'https://example.org/docs/start';
const PARAGRAPH = 'urn:qd:node:rtt:paragraph';

// A paste of `text` into the focused editor, as the clipboard would hand it over.
async function paste(browser, text) {
  await browser.execute((pasted) => {
    const data = new DataTransfer();
    data.setData('text/plain', pasted);
    document.activeElement.dispatchEvent(
      new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
    );
  }, text);
}

async function blockHtml(browser) {
  return browser.execute(() => Array.from(document.querySelectorAll('article .ProseMirror')).map((e) => e.innerHTML));
}

describe('link previews in the window', () => {
  let app;
  let scratch;
  const ids = {};
  before(async () => {
    // The program ends inside its window's loop and never removes the stand-in's certificate
    // folder: everything of this file's temporary goes into one folder removed at the end.
    scratch = await mkdtemp(join(tmpdir(), 'ordelin-e2e-links-'));
    process.env.TMPDIR = scratch;
    app = await launchReady({
      settings: { atlassianEmail: 'me@example.org', atlassianJiraToken: 'jira-token', atlassianConfluenceToken: 'page-token' },
    });
  });
  after(async () => {
    await app?.close();
    await rm(scratch, { recursive: true, force: true });
  });

  test('a pasted issue link loads as a card, an ordinary link is a chip, and both are kept', async () => {
    const { browser } = app.instance;
    await createProject(browser, 'Links');
    const wiki = await browser.$('//div[@aria-label="Links sections"]//button[contains(., "Wiki")]');
    await wiki.waitForClickable({ timeout: 15000 });
    await wiki.click();
    await (await browser.$('button[aria-label="New page"]')).click();
    const title = await browser.$('input[aria-label="Page title…"]');
    await title.waitForExist({ timeout: 5000 });
    await title.setValue('Sources');
    await browser.keys('Enter');
    // A new page comes with its first block, the caret in it.
    await waitFor(() => focusedEditor(browser), {
      timeoutMs: 15000,
      what: 'the caret in the new page\'s first block',
    });

    await paste(browser, ISSUE);
    await browser.keys(' ');
    await paste(browser, PLAIN);
    let html = [];
    await waitFor(
      async () => {
        html = await blockHtml(browser);
        return /link-preview-card--jira/.test(html[0] ?? '') && html[0].includes('Summary of PROJ-7');
      },
      { timeoutMs: 20000, what: () => `the loaded card, seen ${JSON.stringify(html)}` },
    );
    assert.match(html[0], /link-preview-card__title">PROJ-7: Summary of PROJ-7<.*link-preview-card__badge">In Progress</);
    // The chip: a link to the page, titled with its host and path.
    assert.match(html[0], /<a href="https:\/\/example\.org\/docs\/start"[^>]*>.*link-preview-card__title">example\.org\/docs\/start</);

    // Leaving the block saves it.
    await (await browser.$('[data-testid="wiki-page-meta"]')).click();
    const projects = (await app.instance.invoke('list_projects')).ok;
    ids.project = projects[0].id;
    ids.page = (await app.instance.invoke('list_wiki_pages', { projectId: ids.project })).ok[0].id;
    await waitFor(
      async () => {
        const tree = (await app.instance.invoke('get_node_tree', { contextId: ids.page, contextType: 'wiki' })).ok;
        return JSON.stringify(tree).includes('Summary of PROJ-7') && JSON.stringify(tree).includes(PLAIN);
      },
      { what: 'the card and the chip in the core' },
    );

    // The restarted window opens the page again and shows both as they were left.
    const { browser: again } = await app.restart();
    await waitFor(
      async () => {
        html = await blockHtml(again);
        return html[0]?.includes('PROJ-7: Summary of PROJ-7') && html[0].includes('example.org/docs/start');
      },
      { timeoutMs: 20000, what: () => `the card and the chip after the restart, seen ${JSON.stringify(html)}` },
    );
    const bytes = await readFile(join(app.home.settingsDir, ids.project, 'wiki', `${ids.page}.json`), 'utf8');
    const group = JSON.parse(bytes).nodes.find((node) => node.type === 'urn:qd:node:wiki-content-group');
    assert.deepEqual(group.content, {
      nodes: [
        {
          type: PARAGRAPH,
          attrs: { textAlign: null },
          children: [
            {
              type: 'urn:qd:node:rtt:link-preview',
              attrs: {
                error: '',
                issueType: 'Bug',
                loaded: true,
                previewType: 'jira',
                status: 'In Progress',
                subtitle: 'PROJ',
                title: 'PROJ-7: Summary of PROJ-7',
                url: ISSUE,
              },
            },
            { type: 'urn:qd:node:rtt:text', text: ' ' },
            { type: 'urn:qd:node:rtt:link-chip', attrs: { url: PLAIN } },
          ],
        },
      ],
    });
  });
});
