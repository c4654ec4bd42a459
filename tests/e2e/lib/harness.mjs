// Shared helpers of the browser tests: Debian's Chromium driven by
// playwright-core, and the demonstration server started on a free port.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import net from 'node:net';
import path from 'node:path';

export const BINARY_DIR = process.env.QOR_BINARY_DIR ?? path.resolve('build');
export const SOURCE_DIR = process.env.QOR_SOURCE_DIR ?? path.resolve('.');

export async function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run',
           '--disable-background-networking', '--disable-component-update',
           '--disable-sync', '--disable-quic'],
  });
}

// Opens a page that records console errors and uncaught exceptions.
export async function newCheckedPage(browser) {
  const page = await browser.newPage();
  const errors = [];
  page.on('console', (msg) => { if (msg.type() === 'error') errors.push(msg.text()); });
  page.on('pageerror', (err) => errors.push(String(err)));
  page.qorErrors = errors;
  return page;
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on('error', reject);
  });
}

// Starts an executable that serves HTTP on --port and waits until it answers.
export async function startServer(exe, extraArgs = []) {
  const port = await freePort();
  const child = spawn(exe, ['--port', String(port), ...extraArgs], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  const base = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 200; i++) {
    if (child.exitCode !== null) throw new Error(`server exited: ${output}`);
    try {
      await fetch(base + '/');
      return { base, port, child, output: () => output,
               stop: () => new Promise((r) => { child.once('exit', r); child.kill('SIGTERM'); }) };
    } catch { await new Promise((r) => setTimeout(r, 50)); }
  }
  child.kill('SIGKILL');
  throw new Error(`server did not start: ${output}`);
}
