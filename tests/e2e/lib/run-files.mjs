// Runs several browser-test files in one process, one after the other, so
// that they share one Chromium and one Firefox: starting a browser costs
// it several processor-seconds, more than many a scenario. Titles of
// scenarios then start with their file's name.
//   node tests/e2e/lib/run-files.mjs FILE.test.mjs...
import path from 'node:path';
import { pathToFileURL } from 'node:url';

globalThis.qorTestGroup = true;
for (const file of process.argv.slice(2)) await import(pathToFileURL(path.resolve(file)).href);
