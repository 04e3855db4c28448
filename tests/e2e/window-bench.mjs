// Measures the real window (not a test): the time from asking for a session, which starts the
// program, to the page's first contentful paint, and the round trip of a command through the page
// bridge, one after another and many at once.
//   node tests/e2e/window-bench.mjs      (program as in lib.mjs: $ORDELIN_PROGRAM or the release build)
import { endProcess, makeHome, startDisplay, startProgram } from './lib.mjs';

const home = await makeHome();
const display = await startDisplay();
const asked = Date.now();
const app = await startProgram(home, display);
try {
  const { browser } = app;
  const paint = await browser.executeAsync((done) => {
    const find = () => performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
    const wait = () => (find() ? done(performance.timeOrigin + find().startTime) : setTimeout(wait, 20));
    wait();
  });
  console.log(`session asked -> first contentful paint: ${Math.round(paint - asked)} ms`);

  const rounds = await browser.executeAsync((done) => {
    (async () => {
      const call = () => window.__ordelin.invoke('get_theme');
      for (let i = 0; i < 50; i++) await call();
      let start = performance.now();
      for (let i = 0; i < 1000; i++) await call();
      const sequential = (performance.now() - start) / 1000;
      start = performance.now();
      await Promise.all(Array.from({ length: 1000 }, call));
      const concurrent = performance.now() - start;
      done({ sequential, concurrent });
    })().catch((err) => done({ err: String(err) }));
  });
  console.log(`get_theme round trip, sequential: ${rounds.sequential.toFixed(3)} ms per call`);
  console.log(`get_theme, 1000 calls at once: ${Math.round(rounds.concurrent)} ms in all`);
} finally {
  await app.stop();
  await endProcess(display.pid);
}
