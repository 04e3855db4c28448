// A node:test reporter: one line per finished test, the failures in full, and as its last line
// "N passed, N failed" (suites are not counted, only the tests in them).
export default async function* summaryReporter(source) {
  let passed = 0;
  let failed = 0;
  const failures = [];
  for await (const event of source) {
    const data = event.data ?? {};
    const isSuite = data.details?.type === 'suite';
    if (event.type === 'test:pass' && !isSuite && !data.skip && !data.todo) {
      passed += 1;
      yield `ok   ${data.name}\n`;
    } else if (event.type === 'test:fail' && !isSuite) {
      failed += 1;
      const error = data.details?.error;
      const cause = error?.cause ?? error;
      failures.push(`${data.file ?? ''}: ${data.name}\n${cause?.stack ?? cause?.message ?? cause}`);
      yield `FAIL ${data.name}\n`;
    } else if (event.type === 'test:fail' && isSuite) {
      const error = data.details?.error;
      if (error && error.failureType !== 'subtestsFailed') {
        failed += 1;
        failures.push(`${data.file ?? ''}: ${data.name}\n${error.cause?.stack ?? error.message}`);
      }
    } else if (event.type === 'test:stderr' || event.type === 'test:stdout') {
      if (process.env.ORDELIN_TEST_VERBOSE) yield data.message;
    }
  }
  for (const failure of failures) yield `\n${failure}\n`;
  yield `${passed} passed, ${failed} failed\n`;
}
