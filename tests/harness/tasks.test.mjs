// The task, task group and status commands through the real dispatcher over a fresh data folder:
// argument texts, answers, the record files each call leaves, and refused calls that change
// nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Session, invalidArgs as invalid, missingKey as missing, recordFile, writeFiles } from './lib.mjs';

// A task names a project that exists: the session's data folder starts with the projects p1, p2
// and p3, unless told otherwise.
class TaskSession extends Session {
  constructor(projects = ['p1', 'p2', 'p3']) {
    super();
    const at = '2024-01-01T00:00:00Z';
    for (const id of projects) {
      writeFiles(this.data, { [`${id}/project.json`]: recordFile({ id, name: id, sections: ['wiki'], createdAt: at, updatedAt: at }) });
    }
  }

  async task(title, projectId = 'p1') {
    return this.ok('create_task', { projectId, title, startNow: false });
  }

  async listed(id) {
    return (await this.ok('list_tasks')).find((t) => t.id === id);
  }
}

test('argument failures answer the reader texts, stop at the first key and write nothing', async () => {
  const s = new TaskSession();
  await s.ok('list_statuses');
  await s.refused([
    ['create_task', { projectId: 'p1', title: 'Write' }, missing('startNow', 'create_task')],
    ['create_task', {}, missing('projectId', 'create_task')],
    ['create_task', { startNow: true }, missing('projectId', 'create_task')],
    ['create_task', { projectId: 5, title: 'Write', startNow: false },
      invalid('projectId', 'create_task', 'invalid type: integer `5`, expected a string')],
    ['create_task', { projectId: 'p1', title: null, startNow: false },
      invalid('title', 'create_task', 'invalid type: null, expected a string')],
    ['move_checklist_item', { taskId: 't', itemId: 'i', toIndex: 1.5 },
      invalid('toIndex', 'move_checklist_item', 'invalid type: floating point `1.5`, expected i32')],
    ['move_checklist_item', { taskId: 't', itemId: 'i', toIndex: 3000000000 },
      invalid('toIndex', 'move_checklist_item', 'invalid value: integer `3000000000`, expected i32')],
    ['move_checklist_item', { taskId: 't', itemId: 'i', toIndex: -1 }, { err: 'not found' }],
    ['set_task_attributes', { id: 't', attributes: 'big' },
      invalid('attributes', 'set_task_attributes', 'invalid type: string "big", expected a map')],
    ['set_task_attributes', { id: 't' }, { err: 'not found' }],
    ['set_deadline_done', { id: 'd', done: 'true' },
      invalid('done', 'set_deadline_done', 'invalid type: string "true", expected a boolean')],
    ['create_task_group', { name: 'x' }, missing('projectId', 'create_task_group')],
  ]);
  // An extra member changes nothing; a body without a value answers null.
  const made = await s.ok('create_task', { foo: 'bar', projectId: 'p1', title: 'Write', startNow: false });
  assert.equal(made.title, 'Write');
  assert.deepEqual(await s.one('update_task_title', { id: made.id, title: 'Written' }), { ok: null });
});

test('two new tasks are listed at 1024 and 2048, each in its record file', async () => {
  const s = new TaskSession();
  assert.deepEqual(await s.ok('list_tasks'), []);
  const first = await s.ok('create_task', { projectId: 'p1', title: '  Write <spec> & more ', startNow: false });
  const second = await s.ok('create_task', { projectId: '', title: 'Read', startNow: true });
  assert.deepEqual(Object.keys(first), ['id', 'projectId', 'priority', 'title', 'position', 'createdAt', 'updatedAt']);
  assert.equal(first.title, 'Write <spec> & more');
  assert.equal(first.priority, 'none');
  assert.ok(Date.parse(second.startedAt) <= Date.parse(second.createdAt));
  const listed = await s.ok('list_tasks');
  assert.deepEqual(listed.map((t) => [t.title, t.position]), [['Write <spec> & more', 1024], ['Read', 2048]]);
  assert.deepEqual(listed, [first, second]);

  const files = s.files();
  assert.equal(files[`tasks/${first.id}.json`], recordFile(first));
  assert.equal(files[`tasks/${second.id}.json`], recordFile({
    id: second.id, projectId: '', priority: 'none', title: 'Read', position: 2048,
    startedAt: second.startedAt, createdAt: second.createdAt, updatedAt: second.updatedAt,
  }));

  await s.refused([['create_task', { projectId: 'p1', title: ' \t ', startNow: true }, { err: 'title cannot be empty' }]]);
});

test('dates: the empty text is no date and anything else must read as an instant', async () => {
  const s = new TaskSession();
  const { id } = await s.task('Dated');
  const set = (cmd, dateIso) => s.one(cmd, { id, dateIso });

  assert.deepEqual(await set('set_task_done_at', '2024-03-05T10:00:00+01:00'), { ok: null });
  let task = await s.listed(id);
  assert.equal(task.startedAt, '2024-03-05T10:00:00+01:00');
  assert.equal(task.doneAt, '2024-03-05T10:00:00+01:00');
  assert.equal(s.files()[`tasks/${id}.json`], recordFile(task));

  assert.deepEqual(await set('set_task_done_at', ''), { ok: null });
  task = await s.listed(id);
  assert.equal(task.startedAt, '2024-03-05T10:00:00+01:00');
  assert.equal('doneAt' in task, false);

  await set('set_task_done_at', '2024-03-06T00:00:00Z');
  assert.deepEqual(await set('set_task_started_at', ''), { ok: null });
  task = await s.listed(id);
  assert.equal('startedAt' in task || 'doneAt' in task, false);

  await set('set_task_started_at', '2024-03-05T00:10:00+01:00');
  const layout = '"2006-01-02T15:04:05Z07:00"';
  await s.refused([
    ['set_task_done_at', { id, dateIso: '2024-03-04T23:30:00Z' }, { err: 'end date cannot be before the start date' }],
    ['set_task_done_at', { id, dateIso: ' ' }, { err: `parsing time " " as ${layout}: cannot parse " " as "2006"` }],
    ['set_task_started_at', { id, dateIso: '2024-03-05' }, { err: `parsing time "2024-03-05" as ${layout}: cannot parse "" as "T"` }],
    ['set_task_done_at', { id: 'nope', dateIso: '2024-02-30T00:00:00Z' }, { err: 'parsing time "2024-02-30T00:00:00Z": day out of range' }],
    ['set_task_done_at', { id: 'nope', dateIso: '2024-03-05T00:00:00Zz' }, { err: 'parsing time "2024-03-05T00:00:00Zz": extra text: "z"' }],
  ]);
});

test('priority and status words are checked exactly before the task is read', async () => {
  const s = new TaskSession();
  const { id } = await s.task('Worded');
  await s.ok('set_task_status', { id, statusId: 'custom' });
  await s.ok('set_task_done_at', { id, dateIso: '2024-01-01T00:00:00Z' });
  await s.refused([
    ['set_task_priority', { id, priority: 'Urgent' }, { err: 'unknown priority "Urgent"' }],
    ['set_task_priority', { id: 'nope', priority: 'Urgent' }, { err: 'unknown priority "Urgent"' }],
    ['set_task_priority', { id, priority: 'urgent\n' }, { err: 'unknown priority "urgent\\n"' }],
    ['set_task_builtin_status', { id, status: 'Done' }, { err: 'unknown task status "Done"' }],
    ['set_task_priority', { id: 'nope', priority: 'high' }, { err: 'not found' }],
  ]);
  assert.deepEqual(await s.one('set_task_priority', { id, priority: 'high' }), { ok: null });
  assert.deepEqual(await s.one('set_task_builtin_status', { id, status: 'doing' }), { ok: null });
  const task = await s.listed(id);
  assert.equal(task.priority, 'high');
  assert.equal('statusId' in task || 'doneAt' in task, false);
  assert.equal(task.startedAt, '2024-01-01T00:00:00Z');
  assert.equal(s.files()[`tasks/${id}.json`], recordFile(task));
});

test('a task moved to another project answers the group it lost, then the empty text', async () => {
  const s = new TaskSession();
  const { id } = await s.task('Moving', 'p1');
  const group = await s.ok('create_task_group', { projectId: 'p1', name: 'Backlog' });
  await s.ok('set_task_group', { id, groupId: group.id });
  assert.deepEqual(await s.one('set_task_project', { id, projectId: 'p2' }), { ok: 'Backlog' });
  assert.equal('groupId' in (await s.listed(id)), false);
  assert.deepEqual(await s.one('set_task_project', { id, projectId: 'p3' }), { ok: '' });
  const before = s.files();
  assert.deepEqual(await s.one('set_task_project', { id, projectId: 'p3' }), { ok: '' });
  assert.deepEqual(s.files(), before);
});

test('attributes, checklists, moves and dependencies answer as the examples say', async () => {
  const s = new TaskSession();
  const a = await s.task('A');
  const b = await s.task('B');
  const c = await s.task('C');

  await s.ok('set_task_attributes', { id: a.id, attributes: { size: 3 } });
  assert.deepEqual((await s.listed(a.id)).attributes, { size: 3 });
  await s.ok('set_task_attributes', { id: a.id, attributes: null });
  assert.equal('attributes' in (await s.listed(a.id)), false);
  await s.ok('set_task_attributes', { id: a.id, attributes: { size: 3 } });
  await s.ok('set_task_attributes', { id: a.id });
  assert.equal('attributes' in (await s.listed(a.id)), false);

  const items = [];
  for (const text of ['one', ' two ', 'three']) items.push(await s.ok('add_checklist_item', { taskId: b.id, text }));
  assert.deepEqual(items[1], { id: items[1].id, text: 'two', done: false });
  await s.ok('move_checklist_item', { taskId: b.id, itemId: items[2].id, toIndex: -5 });
  assert.deepEqual((await s.listed(b.id)).checklist.map((i) => i.text), ['three', 'one', 'two']);
  await s.ok('move_checklist_item', { taskId: b.id, itemId: items[2].id, toIndex: 99 });
  assert.deepEqual((await s.listed(b.id)).checklist.map((i) => i.text), ['one', 'two', 'three']);

  await s.refused([
    ['move_task', { id: c.id, afterId: 'nope', beforeId: '' }, { err: 'not found' }],
    ['add_task_dependency', { id: 'ghost', blockerId: 'ghost' }, { err: 'a task cannot depend on itself' }],
    ['add_checklist_item', { taskId: b.id, text: '   ' }, { err: 'a checklist item needs some text' }],
    ['rename_checklist_item', { taskId: b.id, itemId: 'nope', text: 'x' }, { err: 'not found' }],
  ]);
  const before = s.files();
  assert.deepEqual(await s.one('move_task', { id: c.id, afterId: '', beforeId: '' }), { ok: null });
  assert.deepEqual(s.files(), before);

  await s.ok('move_task', { id: c.id, afterId: '', beforeId: a.id });
  await s.ok('move_task', { id: a.id, afterId: b.id, beforeId: '' });
  assert.deepEqual((await s.ok('list_tasks')).map((t) => t.title), ['C', 'B', 'A']);

  await s.ok('add_task_dependency', { id: a.id, blockerId: b.id });
  await s.refused([['add_task_dependency', { id: b.id, blockerId: a.id }, { err: 'that would create a circular dependency' }]]);
  await s.ok('delete_task', { id: b.id });
  assert.equal('dependsOn' in (await s.listed(a.id)), false);
  assert.equal(s.files()[`tasks/${b.id}.json`], undefined);
});

test('a move that finds no room even after renumbering leaves every task file as it was', async () => {
  const s = new TaskSession();
  const tasks = [];
  for (const title of ['A', 'B', 'C', 'D']) tasks.push(await s.task(title));
  // Positions so far apart that no renumbering step of 1024 separates the neighbours.
  const positions = [1e308, 1e308, -1e308, 5];
  tasks.forEach((task, i) => writeFiles(s.data, { [`tasks/${task.id}.json`]: recordFile({ ...task, position: positions[i] }) }));
  const [a, b, c, d] = tasks;
  const noRoom = { err: 'move: no room between the neighbours even after renumbering' };
  await s.refused([
    ['move_task', { id: d.id, afterId: a.id, beforeId: b.id }, noRoom],
    ['move_task', { id: c.id, afterId: a.id, beforeId: b.id }, noRoom],
  ]);
});

test('conflict copies of a file-sync tool are never listed beside their records', async () => {
  const s = new TaskSession([]);
  const project = await s.ok('create_project', { name: 'P' });
  const task = await s.task('T', project.id);
  const page = await s.ok('create_wiki_page', { projectId: project.id, parentPageId: '', title: 'W' });
  const files = s.files();
  const copies = {};
  for (const suffix of ['.sync-conflict-20261217-101010-ABCDEFG', ' (conflicted copy)']) {
    copies[`tasks/${task.id}${suffix}.json`] = files[`tasks/${task.id}.json`];
    copies[`${project.id}/wiki/${page.id}${suffix}.json`] = files[`${project.id}/wiki/${page.id}.json`];
    copies[`${project.id}${suffix}/project.json`] = files[`${project.id}/project.json`];
    copies[`${project.id}${suffix}/wiki/${page.id}.json`] = files[`${project.id}/wiki/${page.id}.json`];
  }
  writeFiles(s.data, copies);
  assert.deepEqual((await s.ok('list_tasks')).map((t) => t.id), [task.id]);
  assert.deepEqual((await s.ok('list_projects')).map((p) => p.id), [project.id]);
  assert.deepEqual((await s.ok('list_wiki_pages', { projectId: project.id })).map((p) => p.id), [page.id]);
  // What the lists show can be removed, and nothing of it stays listed.
  await s.ok('delete_task', { id: task.id });
  assert.deepEqual(await s.ok('list_tasks'), []);
  await s.refused([['update_task_title', { id: task.id, title: 'x' }, { err: 'not found' }]]);
  await s.ok('delete_wiki_page', { id: page.id });
  assert.deepEqual(await s.ok('list_wiki_pages', { projectId: project.id }), []);
  await s.ok('delete_project', { id: project.id });
  assert.deepEqual(await s.ok('list_projects'), []);
});

test('fifty parallel title and priority changes of one task keep both final values', async () => {
  const s = new TaskSession();
  const { id } = await s.task('Original');
  const calls = [];
  for (let i = 0; i < 50; i += 1) {
    calls.push(i % 2 === 0
      ? { cmd: 'update_task_title', args: { id, title: 'Renamed' } }
      : { cmd: 'set_task_priority', args: { id, priority: 'urgent' } });
  }
  const answers = await s.run([{ parallel: calls }]);
  assert.deepEqual(answers, calls.map(() => ({ ok: null })));
  const task = await s.listed(id);
  assert.equal(task.title, 'Renamed');
  assert.equal(task.priority, 'urgent');
});

test('groups and statuses: names trimmed, lists ordered, deletes clear the tasks', async () => {
  const s = new TaskSession();
  assert.deepEqual(await s.ok('list_statuses'), []);
  assert.deepEqual(await s.ok('list_task_groups', { projectId: '' }), []);
  const group = await s.ok('create_task_group', { projectId: 'p1', name: '  Sprint one  ' });
  assert.deepEqual(group, { id: group.id, projectId: 'p1', name: 'Sprint one' });
  assert.equal(s.files()[`task_groups/${group.id}.json`], recordFile(group));
  await s.refused([
    ['create_task_group', { projectId: '', name: '' }, { err: 'name cannot be empty' }],
    ['create_task_group', { projectId: '', name: 'x' }, { err: 'a group needs a project' }],
    ['create_status', { name: ' \t \t' }, { err: 'name cannot be empty' }],
    ['rename_task_group', { id: 'nope', name: 'x' }, { err: 'not found' }],
    ['delete_status', { id: 'nope' }, { err: 'not found' }],
  ]);
  assert.deepEqual(await s.ok('list_task_groups', { projectId: 'p2' }), []);

  const sb = await s.ok('create_status', { name: 'b' });
  const sa = await s.ok('create_status', { name: 'a' });
  assert.deepEqual(await s.ok('list_statuses'), [sa, sb]);
  assert.equal(s.files()[`statuses/${sa.id}.json`], recordFile(sa));
  const x1 = await s.ok('create_task_group', { projectId: 'p1', name: 'x' });
  const x2 = await s.ok('create_task_group', { projectId: 'p1', name: 'x' });
  const xs = (await s.ok('list_all_task_groups')).filter((g) => g.name === 'x').map((g) => g.id);
  assert.deepEqual(xs, [x1.id, x2.id].sort());

  const tasks = [];
  for (let i = 0; i < 3; i += 1) {
    const t = await s.task(`T${i}`);
    await s.ok('set_task_status', { id: t.id, statusId: sa.id });
    tasks.push(t.id);
  }
  assert.deepEqual(await s.one('delete_status', { id: sa.id }), { ok: null });
  const listed = await s.ok('list_tasks');
  assert.deepEqual(listed.map((t) => 'statusId' in t), [false, false, false]);
  assert.deepEqual(await s.ok('list_statuses'), [sb]);
  assert.deepEqual(await s.one('rename_task_group', { id: group.id, name: ' Renamed ' }), { ok: null });
  assert.equal(s.files()[`task_groups/${group.id}.json`], recordFile({ ...group, name: 'Renamed' }));
});
