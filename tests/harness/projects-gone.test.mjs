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
