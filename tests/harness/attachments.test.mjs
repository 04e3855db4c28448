// Opening an attachment through the real dispatcher: the file handed to the desktop's opener is
// always the attachment's own data file, found by its id and its project's id; any other id, or
// an id of another project, is refused before anything is opened.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { Session, missingKey, writeFiles } from './lib.mjs';

test('an attachment opens as its own data file, and nothing else opens', async () => {
  const s = new Session();
  const garden = (await s.ok('create_project', { name: 'Garden' })).id;
  const other = (await s.ok('create_project', { name: 'Other' })).id;
  writeFiles(s.home.home, { 'notes/Plan.PDF': 'plan' });
  const plan = await s.ok('pick_and_upload_attachment', { projectId: garden }, { pick: join(s.home.home, 'notes/Plan.PDF') });
  assert.deepEqual([plan.filename, plan.mimeType], ['Plan.PDF', 'application/pdf']);
  const secret = await s.ok('upload_attachment', { projectId: other, filename: 'secret.txt', mimeType: 'text/plain', data: [115] });

  const opened = await s.run([{ cmd: 'open_attachment', args: { id: plan.id, projectId: garden } }]);
  assert.deepEqual(opened, [{ opened: join(s.data, garden, 'attachments', `${plan.id}.pdf`) }, { ok: null }]);

  const notIn = (id, project) => ({ err: `attachment "${id}" not found in project "${project}"` });
  const escaped = `../../${other}/attachments/${secret.id}`;
  await s.refused([
    ['open_attachment', { id: secret.id, projectId: garden }, notIn(secret.id, garden)],
    ['open_attachment', { id: plan.id, projectId: other }, notIn(plan.id, other)],
    ['open_attachment', { id: 'nope', projectId: garden }, notIn('nope', garden)],
    ['open_attachment', { id: escaped, projectId: garden }, notIn(escaped, garden)],
    ['open_attachment', { id: `${plan.id}.pdf`, projectId: garden }, notIn(`${plan.id}.pdf`, garden)],
    ['open_attachment', { id: secret.id, projectId: `${garden}/../${other}` }, { err: `attachment "${secret.id}" not found` }],
    ['open_attachment', { id: plan.id, projectId: '' }, { err: `attachment "${plan.id}" not found` }],
    ['open_attachment', { projectId: garden }, missingKey('id', 'open_attachment')],
    ['open_attachment', { id: plan.id, projectId: 7 }, { err: 'invalid args `projectId` for command `open_attachment`: invalid type: integer `7`, expected a string' }],
  ]);
});
