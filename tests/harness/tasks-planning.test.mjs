// The deadline and reminder commands, and the search for the records that mention a deadline,
// through the real dispatcher over a fresh data folder.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Session, invalidArgs as invalid, recordFile, snapshot, writeFiles } from './lib.mjs';

const T0 = '2025-01-01T00:00:00Z';

test('deadlines: plain days and instants, names stored as given, unknown ids not found', async () => {
  const s = new Session();
  const project = await s.ok('create_project', { name: 'P' });
  const day = await s.ok('create_deadline', { projectId: project.id, name: '', dateIso: '2025-03-01', description: ' <as is> ' });
  assert.deepEqual(Object.keys(day), ['id', 'projectId', 'name', 'date', 'description', 'done', 'createdAt']);
  assert.equal(day.date, '2025-03-01T00:00:00Z');
  assert.equal(day.name, '');
  assert.equal(day.done, false);
  assert.equal(snapshot(s.data)[`${project.id}/deadlines/${day.id}.json`], recordFile(day));

  const instant = await s.ok('create_deadline', { projectId: project.id, name: 'Launch', dateIso: '2025-03-01T09:30:00+02:00', description: '' });
  assert.equal(instant.date, '2025-03-01T09:30:00+02:00');
  // 07:30 UTC comes after midnight UTC of the same day.
  assert.deepEqual((await s.ok('list_deadlines', { projectId: project.id })).map((d) => d.id), [day.id, instant.id]);
  assert.deepEqual(await s.ok('list_all_deadlines'), [day, instant]);
  assert.deepEqual(await s.ok('list_deadlines', { projectId: 'other' }), []);

  await s.refused([
    ['create_deadline', { projectId: project.id, name: 'x', dateIso: 'March 1', description: '' },
      { err: 'parsing time "March 1" as "2006-01-02": cannot parse "March 1" as "2006"' }],
    ['update_deadline', { id: 'nope', name: 'x', dateIso: 'March 1', description: '' }, { err: 'not found' }],
    ['update_deadline', { id: day.id, name: 'x', dateIso: '2025-02-30', description: '' },
      { err: 'parsing time "2025-02-30": day out of range' }],
    ['set_deadline_done', { id: 'nope', done: true }, { err: 'not found' }],
    ['set_deadline_done', { id: day.id, done: 'true' },
      invalid('done', 'set_deadline_done', 'invalid type: string "true", expected a boolean')],
    ['delete_deadline', { id: 'nope' }, { err: 'not found' }],
  ]);

  const done = await s.ok('set_deadline_done', { id: day.id, done: true });
  assert.deepEqual(done, { ...day, done: true });
  const updated = await s.ok('update_deadline', { id: day.id, name: 'Renamed', dateIso: '2025-04-01', description: 'd' });
  assert.deepEqual(updated, { ...day, name: 'Renamed', date: '2025-04-01T00:00:00Z', description: 'd', done: true });
  assert.equal(snapshot(s.data)[`${project.id}/deadlines/${day.id}.json`], recordFile(updated));

  const task = await s.ok('create_task', { projectId: project.id, title: 'T', startNow: false });
  await s.ok('set_task_deadline', { id: task.id, deadlineId: instant.id });
  assert.deepEqual(await s.one('delete_deadline', { id: instant.id }), { ok: null });
  assert.equal('deadlineId' in (await s.ok('list_tasks'))[0], false);
  assert.equal(snapshot(s.data)[`${project.id}/deadlines/${instant.id}.json`], undefined);
});

// Rich text holding `inline` in one paragraph, as a content group's content.
const richText = (...inline) => ({ nodes: [{ type: 'urn:qd:node:rtt:paragraph', children: inline }] });
const mention = (id, type = 'urn:qd:node:rtt:deadline-mention') => ({ type, attrs: { id, name: 'n', date: '2025-03-01' } });
const node = (contextId, contextType, content, children) => ({
  id: `${contextId}-node`, type: `urn:qd:node:${contextType}-content-group`, contextId, contextType,
  content, position: 0, createdAt: T0, updatedAt: T0, ...(children ? { children } : {}),
});

// Two projects (the first the older) with pages, notes and topics that mention deadline D or not.
function writeContent(data) {
  const files = {};
  const project = (id, createdAt) => {
    files[`${id}/project.json`] = JSON.stringify({ id, name: id, sections: ['wiki'], createdAt, updatedAt: createdAt });
  };
  const page = (projectId, id, title, position, nodes) => {
    files[`${projectId}/wiki/${id}.json`] = JSON.stringify({ id, projectId, title, position, createdAt: T0, updatedAt: T0, nodes });
  };
  const meeting = (projectId, id, title, date, nodes) => {
    files[`${projectId}/meetings/${id}.json`] = JSON.stringify({ id, projectId, title, date, createdAt: T0, updatedAt: T0, nodes });
  };
  const topic = (projectId, id, name, createdAt, nodes, extra = {}) => {
    files[`${projectId}/topics/${id}.json`] = JSON.stringify({
      id, projectId, name, description: '', state: 'open', resolution: '', nodes, createdAt, updatedAt: createdAt, ...extra,
    });
  };
  project('p-old', '2024-01-01T00:00:00Z');
  project('p-new', '2024-06-01T00:00:00Z');
  page('p-new', 'w-new', 'Newer project page', 0, [node('w-new', 'wiki', richText(mention('D')))]);
  page('p-old', 'w-second', 'Second page', 1, [node('w-second', 'wiki', richText(), [node('w-child', 'wiki', richText(mention('D')))])]);
  page('p-old', 'w-first', 'Twice', 0, [node('w-first', 'wiki', richText(mention('D'), mention('D'))), node('w-x', 'wiki', richText(mention('D')))]);
  page('p-old', 'w-nested', 'Nested inline', 2, [node('w-nested', 'wiki', richText({ type: 'urn:qd:node:rtt:bold', children: [mention('D')] }))]);
  page('p-old', 'w-case', 'Other case', 3, [node('w-case', 'wiki', richText(mention('d')))]);
  page('p-old', 'w-type', 'Other mention', 4, [node('w-type', 'wiki', richText(mention('D', 'urn:qd:node:rtt:wiki-mention')))]);
  meeting('p-old', 'm-early', 'Early', '2025-01-01T00:00:00Z', [node('m-early', 'meeting', richText(mention('D'))), null]);
  meeting('p-old', 'm-late', 'Late', '2025-02-01T00:00:00Z', [node('m-late', 'meeting', richText(mention('D')))]);
  topic('p-old', 't-1', 'Topic', '2024-02-01T00:00:00Z', [node('t-1', 'topic', richText(mention('D')))]);
  topic('p-old', 't-described', 'Described only', '2024-03-01T00:00:00Z', [], { descriptionNodes: [mention('D')] });
  writeFiles(data, files);
}

test('references come project by project: pages, then meetings newest first, then topics', async () => {
  const s = new Session();
  assert.deepEqual(await s.ok('find_deadline_references', { id: 'D' }), []);
  writeContent(s.data);
  // Tasks and project homes are never searched.
  await s.ok('create_task', { projectId: 'p-old', title: 'T', startNow: false });

  const ref = (resourceType, resourceId, resourceTitle) => ({ resourceType, resourceId, resourceTitle });
  const before = snapshot(s.data);
  assert.deepEqual(await s.run([
    { cmd: 'find_deadline_references', args: { id: 'D' } },
    { cmd: 'find_deadline_references', args: { id: 'no-such-deadline' } },
  ]), [
    { ok: [
      ref('wiki', 'w-first', 'Twice'),
      ref('wiki', 'w-second', 'Second page'),
      ref('wiki', 'w-nested', 'Nested inline'),
      ref('meeting', 'm-late', 'Late'),
      ref('meeting', 'm-early', 'Early'),
      ref('topic', 't-1', 'Topic'),
      ref('wiki', 'w-new', 'Newer project page'),
    ] },
    // Without a mention of its own, the walk of the early meeting meets its null entry.
    { err: 'the nodes of meeting m-early hold a null entry' },
  ]);
  assert.deepEqual(snapshot(s.data), before);

  // A null entry before any mention ends the search; a project whose topics cannot be listed
  // still gives its pages and meetings.
  writeFiles(s.data, {
    'p-old/meetings/m-bad.json': JSON.stringify({
      id: 'm-bad', projectId: 'p-old', title: 'Bad', date: '2025-03-01T00:00:00Z', createdAt: T0, updatedAt: T0,
      nodes: [null, node('m-bad', 'meeting', richText(mention('D')))],
    }),
  });
  assert.deepEqual(await s.one('find_deadline_references', { id: 'D' }), { err: 'the nodes of meeting m-bad hold a null entry' });
  rmSync(join(s.data, 'p-old/meetings/m-bad.json'));
  rmSync(join(s.data, 'p-old/topics'), { recursive: true });
  writeFileSync(join(s.data, 'p-old/topics'), 'not a folder');
  const found = await s.ok('find_deadline_references', { id: 'D' });
  assert.deepEqual(found.map((r) => r.resourceId), ['w-first', 'w-second', 'w-nested', 'm-late', 'm-early', 'w-new']);

  // An unreadable project record fails the whole search with the store's text.
  writeFileSync(join(s.data, 'p-new/project.json'), '{');
  const failed = await s.one('find_deadline_references', { id: 'D' });
  assert.match(failed.err, /p-new\/project\.json: /);
});

test('reminders: empty texts become absent, times are read first, a bare day is refused', async () => {
  const s = new Session();
  assert.deepEqual(await s.ok('list_reminders'), []);
  const bare = await s.ok('create_reminder', {
    projectId: '', nodeId: '', contextId: '', contextType: '', message: '', triggerAtIso: '2025-06-01T09:00:00.000Z',
  });
  assert.deepEqual(Object.keys(bare), ['id', 'message', 'triggerAt', 'dismissed', 'createdAt']);
  assert.equal(bare.triggerAt, '2025-06-01T09:00:00Z');
  assert.equal(bare.dismissed, false);
  assert.equal(snapshot(s.data)[`reminders/${bare.id}.json`], recordFile(bare));

  const full = await s.ok('create_reminder', {
    projectId: 'p1', nodeId: 'n1', contextId: 't1', contextType: 'spaceship', message: 'Call <Bo>', triggerAtIso: '2025-06-01T08:00:00+02:00',
  });
  assert.deepEqual(Object.keys(full), ['id', 'projectId', 'nodeId', 'contextId', 'contextType', 'message', 'triggerAt', 'dismissed', 'createdAt']);
  assert.equal(full.contextType, 'spaceship');
  assert.equal(snapshot(s.data)[`reminders/${full.id}.json`], recordFile(full));
  // 06:00 UTC comes before 09:00 UTC.
  assert.deepEqual((await s.ok('list_reminders')).map((r) => r.id), [full.id, bare.id]);

  const bareDay = 'parsing time "2025-06-01" as "2006-01-02T15:04:05Z07:00": cannot parse "" as "T"';
  await s.refused([
    ['create_reminder', { projectId: '', nodeId: '', contextId: '', contextType: '', message: 'm', triggerAtIso: '2025-06-01' }, { err: bareDay }],
    ['update_reminder', { id: 'nope', message: 'm', triggerAtIso: '2025-06-01' }, { err: bareDay }],
    ['update_reminder', { id: 'nope', message: 'm', triggerAtIso: '2025-06-01T09:00:00Z' }, { err: 'not found' }],
    ['get_reminder', { id: 'nope' }, { err: 'not found' }],
    ['dismiss_reminder', { id: 'nope' }, { err: 'not found' }],
    ['undismiss_reminder', { id: 'nope' }, { err: 'not found' }],
    ['delete_reminder', { id: 'nope' }, { err: 'not found' }],
  ]);

  const updated = await s.ok('update_reminder', { id: full.id, message: 'later', triggerAtIso: '2025-07-01T10:00:00.5Z' });
  assert.deepEqual(updated, { ...full, message: 'later', triggerAt: '2025-07-01T10:00:00.5Z' });
  assert.deepEqual(await s.ok('get_reminder', { id: full.id }), updated);

  assert.deepEqual(await s.run([
    { cmd: 'undismiss_reminder', args: { id: bare.id } },
    { cmd: 'dismiss_reminder', args: { id: bare.id } },
    { cmd: 'dismiss_reminder', args: { id: bare.id } },
  ]), [{ ok: null }, { ok: null }, { ok: null }]);
  const dismissed = await s.ok('get_reminder', { id: bare.id });
  assert.equal(dismissed.dismissed, true);
  assert.equal(snapshot(s.data)[`reminders/${bare.id}.json`], recordFile(dismissed));
  assert.deepEqual(await s.one('delete_reminder', { id: bare.id }), { ok: null });
  assert.deepEqual(await s.one('delete_reminder', { id: bare.id }), { err: 'not found' });
});
