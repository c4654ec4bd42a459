// A node:test reporter that lists the failing steps, with the first lines of
// each message, after a run: a group's output is long, and a log cut in the
// middle would otherwise hide why a step failed. The list also goes to
// e2e-failures.log in the build folder (appended, so every group's failures
// are in one place), which ./run-tests prints last.
import fs from 'node:fs';
import path from 'node:path';

const LINES = 30;
const WIDTH = 300;

const clip = (s) => (s.length > WIDTH ? `${s.slice(0, WIDTH)}…` : s);

export default async function* failureDigest(source) {
  const fails = [];
  for await (const event of source) {
    if (event.type !== 'test:fail') continue;
    const error = event.data.details?.error;
    // A parent fails because a step did; the step says why.
    if (error?.failureType === 'subtestsFailed') continue;
    const message = String(error?.cause?.message ?? error?.message ?? error);
    const lines = message.split('\n').slice(0, LINES).map(clip);
    fails.push(`- ${event.data.name}\n    ${lines.join('\n    ')}`);
  }
  if (!fails.length) return;
  const files = process.argv.slice(1).filter((f) => f.endsWith('.test.mjs'))
    .map((f) => path.basename(f)).join(' ');
  const digest = `\n== failing browser-test steps (${fails.length}) in ${files} ==\n${fails.join('\n')}\n`;
  if (process.env.QOR_BINARY_DIR) {
    fs.appendFileSync(path.join(process.env.QOR_BINARY_DIR, 'e2e-failures.log'), digest);
  }
  yield digest;
}
