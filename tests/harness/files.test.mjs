// Markdown files linked from content and outside links: read, opened and picked through the
// commands, and refused before anything is opened.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { makeHome, runHarness, writeFiles } from './lib.mjs';

test('a linked markdown file is read, opened and picked by its path', async () => {
  const home = makeHome();
  const path = join(home.home, 'notes', 'Plan.MD');
  writeFiles(home.home, { 'notes/Plan.MD': '# Plan\n\xff end' });
  const answers = await runHarness(home, [
    { cmd: 'read_markdown_file', args: { path } },
    { cmd: 'open_markdown_file', args: { path } },
    { cmd: 'pick_markdown_file', args: {}, pick: path },
    { cmd: 'pick_markdown_file', args: {} },
  ]);
  assert.deepEqual(answers, [
    { ok: '# Plan\n\u00ff end' },
    { opened: path },
    { ok: null },
    { ok: path },
    { ok: '' },
  ]);
});

test('refused paths and links open nothing', async () => {
  const home = makeHome();
  writeFiles(home.home, { 'notes/plan.txt': 'text' });
  const answers = await runHarness(home, [
    { cmd: 'open_markdown_file', args: { path: join(home.home, 'notes/plan.txt') } },
    { cmd: 'read_markdown_file', args: { path: join(home.home, 'missing.md') } },
    { cmd: 'open_link', args: { url: 'javascript:alert(1)' } },
    { cmd: 'open_link', args: { url: 'file:///etc/passwd' } },
    { cmd: 'open_link', args: { url: 'mailto:someone@example.com' } },
  ]);
  assert.equal(answers.filter((a) => 'opened' in a).length, 1);
  assert.deepEqual(answers.at(-2), { opened: 'mailto:someone@example.com' });
  for (const answer of [...answers.slice(0, 4)]) assert.ok('err' in answer, JSON.stringify(answer));
});
