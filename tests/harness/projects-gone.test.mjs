// Records created into a project that does not exist: one never made, one deleted a moment
// before, or a folder that holds a project's record folders but no project.json. Each create is
// refused as not found and leaves the data folder as it was; creates racing the project's
// deletion leave no folder that the project list does not show.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { Session, writeFiles } from './lib.mjs';

const creates = (projectId, day = '2024-01-01') => [
  ['create_wiki_page', { projectId, parentPageId: '', title: 'Page' }],
  ['create_meeting', { projectId, title: 'Meeting', dateIso: '2024-01-01' }],
  ['create_actor', { projectId, name: 'Ada', lastName: '' }],
  ['create_topic', { projectId, name: 'Topic', description: '' }],
  ['create_deadline', { projectId, name: 'Due', dateIso: '2024-01-01', description: '' }],
  ['create_standup', { projectId, day }],
];

// The folders of the data folder that are no project: the top-level kind folders.
const topLevel = new Set(['tasks', 'reminders', 'statuses', 'task_groups']);

// Every folder of the data folder that holds records but is no project of the list.
function unseenFolders(data) {
  return readdirSync(data, { withFileTypes: true })
    .filter((e) => e.isDirectory() && !topLevel.has(e.name) && !e.name.startsWith('.'))
    .map((e) => e.name)
    .filter((name) => !existsSync(join(data, name, 'project.json')));
}

test('a record of a project that does not exist is refused and writes nothing', async () => {
  const s = new Session();
  const deleted = await s.ok('create_project', { name: 'Deleted' });
  await s.ok('delete_project', { id: deleted.id });
  // A folder with a project's record folders but without its project.json.
  writeFiles(s.data, { 'bare/wiki/.keep': '', 'bare/topics/.keep': '' });
  const notFound = { err: 'not found' };
  for (const projectId of ['never', deleted.id, 'bare']) {
    await s.refused(creates(projectId).map(([cmd, args]) => [cmd, args, notFound]));
  }
  assert.deepEqual(await s.ok('list_projects'), []);
});

test('creates racing the deletion of their project leave no folder the project list misses', async () => {
  const s = new Session();
  const projects = [];
  for (let i = 0; i < 8; i++) projects.push(await s.ok('create_project', { name: `P${i}` }));
  const lines = projects.map((p) => ({
    parallel: [
      ...creates(p.id).map(([cmd, args]) => ({ cmd, args })),
      { cmd: 'delete_project', args: { id: p.id } },
      ...creates(p.id, '2024-01-02').map(([cmd, args]) => ({ cmd, args })),
    ],
  }));
  const answers = await s.run(lines);
  for (const line of answers) assert.ok('ok' in line || line.err === 'not found', JSON.stringify(line));
  assert.deepEqual(unseenFolders(s.data), []);
  assert.deepEqual(await s.ok('list_projects'), []);
});

// Tasks and task groups live at the top of the data folder and name their project by its id.
test('a task or task group of a project that does not exist is refused and writes nothing', async () => {
  const s = new Session();
  const deleted = await s.ok('create_project', { name: 'Deleted' });
  await s.ok('delete_project', { id: deleted.id });
  writeFiles(s.data, { 'bare/wiki/.keep': '' });
  const loose = await s.ok('create_task', { projectId: '', title: 'Loose', startNow: false });
  const notFound = { err: 'not found' };
  await s.refused(['never', deleted.id, 'bare', '..', 'a/b'].flatMap((projectId) => [
    ['create_task', { projectId, title: 'Task', startNow: true }, notFound],
    ['create_task_group', { projectId, name: 'Group' }, notFound],
    ['set_task_project', { id: loose.id, projectId }, notFound],
    // The own texts of the title and the name come first.
    ['create_task', { projectId, title: ' ', startNow: false }, { err: 'title cannot be empty' }],
    ['create_task_group', { projectId, name: ' ' }, { err: 'name cannot be empty' }],
  ]).concat([
    // No project stays allowed for a task, never for a group.
    ['create_task_group', { projectId: '', name: 'Group' }, { err: 'a group needs a project' }],
  ]));
  assert.deepEqual(await s.one('set_task_project', { id: loose.id, projectId: '' }), { ok: '' });
  assert.deepEqual((await s.ok('list_tasks')).map((t) => [t.title, t.projectId]), [['Loose', '']]);
});

test('tasks and groups made or moved while their project is deleted are gone with it', async () => {
  const s = new Session();
  const made = async (calls) => (await s.run(calls)).map((line) => {
    assert.ok('ok' in line, JSON.stringify(line));
    return line.ok;
  });
  const names = ['P0', 'P1', 'P2', 'P3', 'P4', 'P5'];
  const [kept, ...projects] = await made(['Kept', ...names].map((name) => ({ cmd: 'create_project', args: { name } })));
  // Per project a task that moves into it, and one that moves out of it to the kept project.
  const task = (projectId, title) => ({ cmd: 'create_task', args: { projectId, title, startNow: false } });
  const loose = await made(projects.map((p) => task('', `Into ${p.name}`)));
  const leaving = await made(projects.map((p) => task(p.id, `Out of ${p.name}`)));
  const around = (p, i, n) => [
    ...Array.from({ length: n }, (_, k) => ({ cmd: 'create_task', args: { projectId: p.id, title: `T${k}`, startNow: false } })),
    { cmd: 'create_task_group', args: { projectId: p.id, name: `G${n}` } },
    { cmd: 'set_task_project', args: { id: loose[i].id, projectId: p.id } },
  ];
  const lines = projects.map((p, i) => ({
    parallel: [
      ...around(p, i, 3),
      { cmd: 'set_task_project', args: { id: leaving[i].id, projectId: kept.id } },
      { cmd: 'delete_project', args: { id: p.id } },
      ...around(p, i, 4),
    ],
  }));
  const answers = await s.run(lines);
  for (const line of answers) assert.ok('ok' in line || line.err === 'not found', JSON.stringify(line));
  const doomed = new Set(projects.map((p) => p.id));
  const tasks = await s.ok('list_tasks');
  assert.deepEqual(tasks.filter((t) => doomed.has(t.projectId)), []);
  assert.deepEqual((await s.ok('list_all_task_groups')).filter((g) => doomed.has(g.projectId)), []);
  // The task that left a project for the kept one is not taken out of it.
  for (const task of leaving) assert.equal(tasks.find((t) => t.id === task.id).projectId, kept.id);
  assert.deepEqual(await s.ok('list_projects'), [kept]);
});
