// Browser-test harness: every scenario runs in Debian's headless Chromium
// shell (DevTools protocol) and Firefox ESR (WebDriver BiDi), both driven by
// puppeteer-core, so a test file holds one copy of each scenario.
// tests/e2e/README.md shows a whole test file.
//
//   browserTest(title, async (t, browser) => { ... }, { browsers, network, stepPages }?)
//     Registers one node:test test that runs the scenario once per browser
//     (BROWSERS, or the names given), side by side. Start the scenario's own
//     server inside it: the runs share nothing. QOR_BROWSERS=firefox (or
//     chromium) limits every test to one browser. Pages report requests
//     and replies (page.on('request'), page.goto's reply, waitForResponse)
//     only with network: true. With stepPages: true, the pages a step
//     opened are closed when it ends (for scenarios whose steps share no
//     page).
//       t.test(name, fn)  a step. A failing step's message starts with the
//                         browser's name, and every page still open is
//                         saved as a screenshot, its path printed (under
//                         build/e2e-screenshots/<file>/). A failure outside
//                         steps is reported the same way.
//       t.after(fn)       clean-up after the scenario, also when it fails.
//       t.diagnostic(s)   a note in the test output.
//       browser.name      'chromium' or 'firefox'.
//       browser.newPage({ onDialog, onLeave }?)
//                         a fresh page in front, in a window of its own
//                         (Firefox: the scenario's only page is a tab of
//                         the browser's first window), with:
//                           page.qorErrors  console errors and uncaught
//                                           exceptions, in order;
//                           page.dialogs    the message of every dialog;
//                           page.leaveAsked how many times the browser's
//                                           leave-page question came (it is
//                                           no dialog of page.dialogs);
//                           window.qorFetches, window.qorUnloading  in
//                                           the page: its open fetches, and
//                                           whether it has begun to leave;
//                           page.downloads  the folder where downloads land;
//                           page.setViewport(..) returns once the page
//                                           has its new size.
//                         The scenario's pages share one browser context
//                         (cookies, cache, downloads folder): sessions live
//                         in the address, and a context costs a browser a
//                         few processor-seconds to make.
//                         onDialog(dialog) answers dialogs (the default
//                         dismisses them; an unanswered one stops the page);
//                         onLeave(dialog) answers the leave-page question
//                         (the default leaves, as the step asked).
//                         A page closed (page.close()) may come back as
//                         the window of a later newPage, on a blank page
//                         with its first size (its history still holds the
//                         pages of its earlier use): a window costs a
//                         browser more than a page load in one it has.
//                         The newest page is in front. Firefox gives focus
//                         only to the front window (no blur or change events
//                         elsewhere): before clicking or typing keys in an
//                         older page, call page.bringToFront(), as a person
//                         would switch windows.
//   launchBrowser(name, { network }?)
//                         the same browser handle, for a test that needs both
//                         browsers at once; close() closes its pages.
//
//   Page helpers, for what the driver lacks or does differently per browser:
//     text(page, selector), innerText(..), value(..), attribute(.., name)
//                         the first match's text, rendered text, form value
//                         or attribute; null when nothing matches.
//     fill(page, selector, text)  brings the page to the front, focuses the
//                         field and replaces its text as one input, without
//                         key events (like a paste); the change event comes
//                         when the field loses focus.
//     choose(page, selector, ...wanted)  selects the options whose value or
//                         label is one of wanted, then fires input and change.
//     clickText(page, selector, text)  clicks the first match whose trimmed
//                         text is exactly text.
//     submitted(page, action, {retryLostClick})  runs action and waits for
//                         the new document's load (a full submit, a link, a
//                         redirect after a post); returns what action
//                         returned. With retryLostClick, an action after
//                         which the browser sent nothing is run once more.
//     goneBack(page)      history.back(), and where the browser has an entry
//                         to go back to, waits for that document's load.
//     tap(page, id)       one press of an auto-repeating button (a spin
//                         edit's): mousedown and mouseup in one task, so the
//                         repeat timer never runs in between.
//     downloaded(page, action)  runs action and returns the path of the
//                         (non-empty) file it makes the browser download.
//     dialogsShown(page, n)  waits until the page has shown n dialogs (at
//                         most ten seconds) and returns page.dialogs: a
//                         reply's alert comes when the machine gets to it.
//     pause(ms)           waits; for checking that something did NOT happen.
//   The rest is puppeteer-core's Page: goto, click, hover, type, select,
//   keyboard, mouse, evaluate, waitForFunction(fn, options, ...args),
//   waitForSelector, reload, screenshot. click and focus by selector do
//   what the driver's do in one look at the page (a click looks again, for
//   a while, at an element that has no size yet); waitForFunction answers
//   a condition that already holds from one look, no sooner than the
//   driver's own wait would.
//
//   startServer(exe, args?)  runs a program that serves HTTP on a port it
//                         picks itself on 127.0.0.1 (--port 0 --host
//                         127.0.0.1, before args) and waits until it
//                         listens at the address its start line prints;
//                         { base, port, child, output(), stop() }.
//                         SOURCE_DIR and BINARY_DIR are the checkout and
//                         the build folder.
import puppeteer from 'puppeteer-core';
import { after, test } from 'node:test';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const BINARY_DIR = process.env.QOR_BINARY_DIR ?? path.resolve('build');
export const SOURCE_DIR = process.env.QOR_SOURCE_DIR ?? path.resolve('.');

const ALL_BROWSERS = ['chromium', 'firefox'];
export const BROWSERS = (process.env.QOR_BROWSERS ?? ALL_BROWSERS.join(','))
  .split(',').map((b) => b.trim()).filter((b) => ALL_BROWSERS.includes(b));

const STEP_TIMEOUT_MS = 30000;
const POLL_MS = 20;
const SCREENSHOT_TIMEOUT_MS = 10000;
// A step that hangs fails by itself, named, before the whole file times out.
const STEP_LIMIT_MS = 300000;
// How long a click waits for its element to take up room on the page.
const CLICK_WAIT_MS = 2000;
// The test file that calls: the nearest caller outside lib/ (which
// lib/run-files.mjs is, when it runs several files in one process).
const stemOf = (file) => path.basename(file).replace(/(\.test)?\.mjs$/, '');
function testFileStem() {
  for (const m of (new Error().stack ?? '').matchAll(/file:\/\/(\S+?\.mjs):\d+:\d+/g)) {
    const file = decodeURIComponent(m[1]);
    if (path.basename(path.dirname(file)) !== 'lib') return stemOf(file);
  }
  return stemOf(process.argv[1] ?? 'e2e');
}
// Screenshots go under the test file's name. Those of an earlier run would
// pass for this one's: a file's folder is emptied when its first scenario
// is registered.
const screenshotDirs = new Map();
function screenshotDirFor(stem) {
  if (!screenshotDirs.has(stem)) {
    const dir = path.join(BINARY_DIR, 'e2e-screenshots', stem);
    fs.rmSync(dir, { recursive: true, force: true });
    screenshotDirs.set(stem, dir);
  }
  return screenshotDirs.get(stem);
}

// Pages may link to outside sites (a link item opens one in a new window):
// every request off this machine goes to a closed local port instead, so a
// test never reaches, nor looks up, another host.
const NO_PROXY_PORT = 9;
// Scrolling by a key jumps at once: a click right after PageDown would
// otherwise land wherever the animation had got to (on a loaded machine,
// the element below the one aimed at).
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu', '--no-first-run',
  '--disable-background-networking', '--disable-component-update',
  '--disable-sync', '--disable-quic', '--disable-smooth-scrolling',
  `--proxy-server=http://127.0.0.1:${NO_PROXY_PORT}`];
// Chromium's headless shell: the same engine without the browser's own
// windows and their pages (address bar, tab strip), which the tests never
// see. A test file costs it about two fifths less processor time than the
// whole browser run headless.
const CHROMIUM_SHELL = '/usr/bin/chromium-headless-shell';
// A reload of a page that a post brought sends the post again, as Chromium
// does under its driver, with no question asked.
const FIREFOX_PREFS = {
  'dom.confirm_repost.testing.always_accept': true,
  // Scrolling by a key jumps at once, as in Chromium (above).
  'general.smoothScroll': false,
  'network.proxy.type': 1,
  'network.proxy.http': '127.0.0.1', 'network.proxy.http_port': NO_PROXY_PORT,
  'network.proxy.ssl': '127.0.0.1', 'network.proxy.ssl_port': NO_PROXY_PORT,
  'network.proxy.no_proxies_on': 'localhost, 127.0.0.1',
  'network.proxy.allow_hijacking_localhost': false,
  // What a page load costs besides the page: a process per site and one
  // kept ready, the session's store and history, icons, the disk cache and
  // guesses at the next page. Together about a sixth of Firefox's processor
  // time in a test file; the tests need none of it.
  'fission.autostart': false,
  'dom.ipc.processCount': 1,
  'dom.ipc.processPrelaunch.enabled': false,
  'browser.sessionstore.max_tabs_undo': 0,
  'browser.sessionstore.interval': 3600000,
  'places.history.enabled': false,
  'browser.chrome.site_icons': false,
  'browser.cache.disk.enable': false,
  'network.prefetch-next': false,
  'network.dns.disablePrefetch': true,
  'browser.urlbar.speculativeConnect.enabled': false,
  // The browser's own animations (the tab's loading indicator on every page
  // load): about a tenth of Firefox's processor time. No page here asks for the
  // reduced-motion media query, so pages behave as before.
  'ui.prefersReducedMotion': 1,
};

// One driver per browser for the whole process (one test file, or a group
// of them), started when first needed: a launch costs Firefox about five
// processor-seconds and Chromium about two. The driver reports the pages'
// requests and replies only to scenarios that ask for them (a second
// driver): for each request it copies the reply and sends events, which
// made up about two fifths of Firefox's processor time per page load and
// a third of Chromium's.
const drivers = new Map();
function driverFor(name, network) {
  const key = `${name}${network ? '+network' : ''}`;
  if (!drivers.has(key)) {
    drivers.set(key, name === 'firefox'
      ? puppeteer.launch({ browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
                           networkEnabled: network, extraPrefsFirefox: FIREFOX_PREFS })
      : puppeteer.launch({ browser: 'chrome', executablePath: CHROMIUM_SHELL, headless: 'shell',
                           networkEnabled: network, args: CHROMIUM_ARGS,
                           // Scrollbars take room, as for a person and in Firefox.
                           ignoreDefaultArgs: ['--hide-scrollbars'] }));
  }
  return drivers.get(key);
}
after(async () => {
  await Promise.all([...drivers.values()].map((d) => d.then((b) => b.close()).catch(() => {})));
});

// A browser by name for one scenario: its pages, all in one context of its
// own; close() closes it.
export function launchBrowser(name, { network = false } = {}) {
  return openBrowser(name, screenshotDirFor(testFileStem()), network);
}

// A window a step has closed, kept for the next newPage of the scenario: a
// new window costs either browser about a processor-second more than a
// page load in one it has. Only a window whose use left no error behind
// and nothing the next step would inherit (a user agent of its own) is
// kept; it goes to a blank page, its own size and no listener of the step.
const WINDOWS_KEPT = 4;

function openBrowser(name, screenshotDir, network) {
  const open = new Set();
  const kept = [];
  let context = null;
  let scratch = null;
  let opening = 0;
  let downloads = null;

  async function makePage(type) {
    const browser = await driverFor(name, network);
    scratch ??= fs.mkdtempSync(path.join(os.tmpdir(), `qor-e2e-${name}-`));
    downloads = path.join(scratch, 'downloads');
    context ??= (async () => {
      fs.mkdirSync(downloads, { recursive: true });
      return browser.createBrowserContext({ downloadBehavior: { policy: 'allow', downloadPath: downloads } });
    })();
    const page = await (await context).newPage({ type });
    // Chromium: every page keeps its focus, as each window of its own would
    // for a person. Firefox focuses the front window only.
    if (name === 'chromium') await page.emulateFocusedPage(true);
    page.setDefaultTimeout(STEP_TIMEOUT_MS);
    // A condition is checked every few milliseconds unless the step asks
    // otherwise: checking at each animation frame (the driver's default)
    // keeps the browser drawing frames for as long as a step waits.
    // A condition that already holds is answered by one look at the page:
    // the driver's wait costs Firefox about fifty milliseconds of processor
    // time even then. The answer still comes as late as the driver's did
    // (Firefox: after about fifty milliseconds, on a timer of the page's,
    // which costs nothing), so that what the page queued meanwhile (a
    // message shown after a reply or a load) has run, as before.
    const waitForFunction = page.waitForFunction.bind(page);
    const answerAfterMs = name === 'firefox' ? 50 : 0;
    page.waitForFunction = async (fn, options = {}, ...args) => {
      const now = await page.evaluateHandle(fn, ...args).catch(() => null);
      if (now && await now.evaluate((v) => !!v).catch(() => false)) {
        await page.evaluate((ms) => new Promise((resolve) => setTimeout(() => setTimeout(resolve, ms), 0)),
                            answerAfterMs).catch(() => {});
        return now;
      }
      await now?.dispose().catch(() => {});
      return waitForFunction(fn, { polling: POLL_MS, ...options }, ...args);
    };
    // A click as the driver makes it: the element scrolled into view unless
    // wholly in it, then the mouse pressed at the middle of its first box
    // inside the window. One look at the page finds and measures it; the
    // driver's own way takes seven, about a tenth of a processor-second per
    // click in either browser. An element that has no box yet (a reply has
    // just drawn it, and its picture has not arrived) is looked for again
    // for a while, as a person waits for it to show: the driver's slower
    // way gave it that time.
    page.click = async (selector, options = {}) => {
      const at = await page.evaluate(async (s, offset, waitMs) => {
        const until = performance.now() + waitMs;
        for (;;) {
          const e = document.querySelector(s);
          if (!e) return `No element found for selector: ${s}`;
          const svg = e instanceof SVGElement && !(e instanceof SVGSVGElement) ? e.ownerSVGElement : null;
          const ratio = await new Promise((resolve) => {
            const observer = new IntersectionObserver((entries) => {
              resolve(entries[0].intersectionRatio);
              observer.disconnect();
            });
            observer.observe(svg ?? e);
          });
          if (ratio !== 1) e.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' });
          const width = document.documentElement.clientWidth;
          const height = document.documentElement.clientHeight;
          const box = [...e.getClientRects()].map((r) => ({
            x: Math.max(r.x, 0), y: Math.max(r.y, 0),
            width: Math.max(r.x >= 0 ? Math.min(width - r.x, r.width) : Math.min(width, r.width + r.x), 0),
            height: Math.max(r.y >= 0 ? Math.min(height - r.y, r.height) : Math.min(height, r.height + r.y), 0),
          })).find((b) => b.width >= 1 && b.height >= 1);
          if (box) {
            return offset ? { x: box.x + offset.x, y: box.y + offset.y }
              : { x: box.x + box.width / 2, y: box.y + box.height / 2 };
          }
          if (performance.now() > until) return 'Node is either not clickable or not an Element';
          await new Promise((resolve) => setTimeout(resolve, 25));
        }
      }, selector, options.offset ?? null, CLICK_WAIT_MS);
      if (typeof at === 'string') throw new Error(at);
      await page.mouse.click(at.x, at.y, options);
    };
    page.focus = async (selector) => {
      const error = await page.evaluate((s) => {
        const e = document.querySelector(s);
        if (!e) return `No element found for selector: ${s}`;
        if (!(e instanceof HTMLElement)) return 'Cannot focus non-HTMLElement';
        e.focus();
        return '';
      }, selector);
      if (error) throw new Error(error);
    };
    // The driver answers before the page has taken its new size, so a
    // step right after it could still lay out for the old window.
    const setViewport = page.setViewport.bind(page);
    const firstViewport = page.viewport();
    page.setViewport = async (viewport) => {
      await setViewport(viewport);
      await page.waitForFunction((w, h) => window.innerWidth === w && window.innerHeight === h,
                                 {}, viewport.width, viewport.height);
    };
    const setUserAgent = page.setUserAgent.bind(page);
    page.setUserAgent = (...args) => {
      page.qorNotKept = true;
      return setUserAgent(...args);
    };
    await countFetches(page);
    // Every listener added from here on belongs to one use of the window.
    const listeners = [];
    const on = page.on.bind(page);
    page.on = (type, handler) => {
      listeners.push([type, handler]);
      return on(type, handler);
    };
    const close = page.close.bind(page);
    page.close = async (options) => {
      open.delete(page);
      const keep = kept.length < WINDOWS_KEPT && !page.qorNotKept && !page.qorErrors.length && !page.isClosed();
      const drop = () => {
        for (const [type, handler] of listeners.splice(0)) page.off(type, handler);
      };
      if (keep) {
        drop();
        // Leaving the page is no step's business: its leave question and
        // any dialog on the way out are answered here.
        page.on('dialog', (d) => { d.accept().catch(() => {}); });
        try {
          await withTimeout(page.evaluate(() => { window.IWLeaving = true; }), 'the page', 5000).catch(() => {});
          await withTimeout(page.goto('about:blank'), 'a blank page', 10000);
          // A walk that ran out of the page left Firefox's focus in the
          // browser's own bar, where the next step's keys would go.
          if (!(await withTimeout(page.evaluate(() => document.hasFocus()), 'the page', 5000))) throw new Error('');
          const size = page.viewport();
          if (firstViewport && (size?.width !== firstViewport.width || size?.height !== firstViewport.height)) {
            await page.setViewport(firstViewport);
          }
          drop();
          delete page.inFlight;
          kept.push(page);
          return;
        } catch {
          drop();
        }
      }
      await close(options);
    };
    return page;
  }

  return {
    name,
    screenshotDir,
    openPages: () => [...open],
    async newPage({ onDialog = (d) => d.dismiss(), onLeave = (d) => d.accept() } = {}) {
      // A window of its own: a background tab would be hidden, its timers
      // slowed. Firefox draws a whole browser window around a new one (more
      // than a processor-second): a scenario's first page there is a tab in
      // the window the browser opened with, in front while it is the only
      // one, as no other scenario of that browser runs meanwhile.
      const type = name === 'firefox' && open.size === 0 && !opening && !kept.length ? 'tab' : 'window';
      opening++;
      const reused = kept.pop();
      let page;
      try {
        page = reused ?? await makePage(type);
        if (reused) await page.bringToFront();
      } catch (err) {
        // A page that never opened counts no more as one being opened.
        opening--;
        throw err;
      }
      page.qorErrors = [];
      page.dialogs = [];
      page.leaveAsked = 0;
      page.downloads = downloads;
      page.on('console', (msg) => { if (msg.type() === 'error') page.qorErrors.push(msg.text()); });
      page.on('pageerror', (err) => page.qorErrors.push(String(err)));
      page.on('dialog', (d) => {
        if (d.type() === 'beforeunload') {
          page.leaveAsked++;
          Promise.resolve(onLeave(d)).catch(() => {});
          return;
        }
        page.dialogs.push(d.message());
        Promise.resolve(onDialog(d)).catch(() => {});
      });
      open.add(page);
      opening--;
      page.once('close', () => open.delete(page));
      return page;
    },
    // Closes the pages opened since the given list of open pages.
    async closeOpenedSince(before) {
      for (const page of [...open].filter((p) => !before.includes(p))) await page.close().catch(() => {});
    },
    async close() {
      if (context) await (await context).close().catch(() => {});
      if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
    },
  };
}

// The page's own count of its open fetches (window.qorFetches): a submit
// or callback in flight, which the driver reports only to scenarios that
// asked for requests, and Firefox's report may come late. And whether the
// document has begun to leave (window.qorUnloading): a link followed, a
// reload, a new address.
async function countFetches(page) {
  await page.evaluateOnNewDocument(() => {
    const send = window.fetch;
    let open = 0;
    let unloading = false;
    Object.defineProperty(window, 'qorFetches', { get: () => open });
    Object.defineProperty(window, 'qorUnloading', { get: () => unloading });
    window.addEventListener('beforeunload', () => { unloading = true; });
    window.fetch = function fetch(...args) {
      ++open;
      try {
        return send.apply(this, args).finally(() => { --open; });
      } catch (e) {
        --open;
        throw e;
      }
    };
  });
}

const slug = (s) => s.replace(/[^A-Za-z0-9]+/g, '-').replace(/^-|-$/g, '').slice(0, 60) || 'step';

// Saves every open page of the browser; returns the files written.
async function screenshotOpenPages(browser, stepName) {
  fs.mkdirSync(browser.screenshotDir, { recursive: true });
  const files = [];
  let i = 0;
  for (const page of browser.openPages()) {
    const file = path.join(browser.screenshotDir, `${browser.name}-${slug(stepName)}-${++i}.png`);
    try {
      // A page held by an open dialog may never answer.
      await withTimeout(page.screenshot({ path: file, fullPage: true }), 'the screenshot', SCREENSHOT_TIMEOUT_MS);
      files.push(file);
    } catch (e) {
      files.push(`${file} (not taken: ${e.message})`);
    }
  }
  return files;
}

// Names the browser in the error's message and keeps screenshots.
async function reportFailure(err, browser, stepName, t) {
  const files = await screenshotOpenPages(browser, stepName);
  const where = files.length ? `\n  screenshots: ${files.join('\n               ')}` : '';
  const prefix = `[${browser.name}] `;
  if (err instanceof Error) {
    const old = err.message;
    err.message = prefix + old + where;
    if (typeof err.stack === 'string') err.stack = err.stack.replace(old, err.message);
  }
  for (const f of files) t.diagnostic(`screenshot: ${f}`);
  return err instanceof Error ? err : new Error(prefix + String(err) + where);
}

async function runGuarded(fn, browser, stepName, t) {
  try {
    return await fn();
  } catch (err) {
    throw await reportFailure(err, browser, stepName, t);
  }
}

// One scenario, run once per browser.
export function browserTest(title, scenario, { browsers = BROWSERS, network = false, stepPages = false } = {}) {
  const stem = testFileStem();
  const screenshotDir = screenshotDirFor(stem);
  // In a group, the title names its file.
  const fullTitle = globalThis.qorTestGroup ? `${stem}: ${title}` : title;
  test(fullTitle, { concurrency: true }, async (t) => {
    await Promise.all(browsers.map((name) => t.test(name, async (bt) => {
      const browser = openBrowser(name, screenshotDir, network);
      const cleanups = [];
      const steps = {
        test: (stepName, fn) => bt.test(stepName, { timeout: STEP_LIMIT_MS }, async () => {
          const before = browser.openPages();
          try {
            return await runGuarded(fn, browser, stepName, bt);
          } finally {
            if (stepPages) await browser.closeOpenedSince(before);
          }
        }),
        after: (fn) => { cleanups.push(fn); },
        diagnostic: (msg) => bt.diagnostic(msg),
      };
      try {
        await runGuarded(() => scenario(steps, browser), browser, title, bt);
      } finally {
        await browser.close();
        for (const fn of cleanups.reverse()) await fn();
      }
    })));
  });
}

// ---- page helpers ----

export const pause = (ms) => new Promise((r) => setTimeout(r, ms));

export async function dialogsShown(page, n) {
  const end = Date.now() + 10000;
  while (page.dialogs.length < n && Date.now() < end) {
    // The page's own listener, added first, has counted the dialog by then.
    await new Promise((resolve) => {
      const done = () => { clearTimeout(timer); page.off('dialog', done); resolve(); };
      const timer = setTimeout(done, end - Date.now());
      page.on('dialog', done);
    });
  }
  return page.dialogs;
}

export const text = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.textContent ?? null, selector);

export const innerText = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.innerText ?? null, selector);

export const value = (page, selector) =>
  page.evaluate((s) => document.querySelector(s)?.value ?? null, selector);

export const attribute = (page, selector, name) =>
  page.evaluate((s, n) => document.querySelector(s)?.getAttribute(n) ?? null, selector, name);

export async function fill(page, selector, typed) {
  // Firefox types only into the window in front, as a person would.
  if (!await page.evaluate(() => document.hasFocus())) await page.bringToFront();
  const result = await page.evaluate((s, v) => {
    const e = document.querySelector(s);
    if (!e) return 'nothing matches';
    e.focus();
    e.select();
    // One input event with the new text, as a paste makes; the field counts
    // as edited by the user, so it fires change when it loses focus.
    if (v === '') document.execCommand('delete');
    else document.execCommand('insertText', false, v);
    return e.value === v ? '' : `it holds "${e.value}"`;
  }, selector, typed);
  if (result) throw new Error(`fill ${selector}: ${result}`);
}

export async function choose(page, selector, ...wanted) {
  const ok = await page.evaluate((s, w) => {
    const e = document.querySelector(s);
    if (!e) return false;
    const picked = [...e.options].filter((o) => w.includes(o.value) || w.includes(o.label));
    if (picked.length !== w.length) return false;
    for (const o of e.options) o.selected = picked.includes(o);
    e.dispatchEvent(new Event('input', { bubbles: true }));
    e.dispatchEvent(new Event('change', { bubbles: true }));
    return true;
  }, selector, wanted);
  if (!ok) throw new Error(`choose: ${selector} has no options ${JSON.stringify(wanted)}`);
}

export const tap = (page, id) => page.evaluate((i) => {
  const b = document.getElementById(i);
  if (!b) throw new Error(`tap: no element ${i}`);
  b.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true }));
  b.dispatchEvent(new MouseEvent('mouseup', { bubbles: true, cancelable: true }));
}, id);

export async function goneBack(page) {
  // Back may start well after history.back() returns on a loaded machine;
  // a reload issued before it would race it. Browsers that fold a 303 to
  // the same address keep one entry, and Back then goes nowhere.
  if (await page.evaluate(() => history.length > 1)) {
    // Out of the evaluation: a Back that leaves the document at once would
    // take the evaluation's context with it.
    await submitted(page, () => page.evaluate(() => { setTimeout(() => history.back(), 0); }));
  } else {
    await page.evaluate(() => history.back());
  }
}

export async function clickText(page, selector, wanted) {
  const handle = await page.waitForFunction((s, w) =>
    [...document.querySelectorAll(s)].find((e) => e.textContent.trim() === w), {}, selector, wanted);
  await handle.asElement().click();
}

function withTimeout(promise, what, ms = STEP_TIMEOUT_MS) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

// How long a click that sent nothing may stay without effect before it is
// made again (only where the caller allows it: a plain button press).
const LOST_CLICK_MS = 8000;

export async function submitted(page, action, { retryLostClick = false } = {}) {
  // A link with href="#" makes a same-document navigation before the
  // submit's reply comes: only the new document's load counts. The load
  // event is what the tests wait for; should the browser's driver not
  // report it, a look at the document itself tells whether a new one has
  // loaded (its load handlers run), after a grace period for what they
  // queued.
  const mark = `${Date.now()}-${Math.random()}`;
  await page.evaluate((m) => { window.qorDocumentMark = m; }, mark);
  let loaded = false;
  const loadSeen = new Promise((resolve) => page.once('load', () => { loaded = true; resolve(); }));
  // A loaded browser now and then drops a click: nothing is sent and the
  // old document stays. Such a press is made once more; one that sent its
  // request is never repeated. A page's submit goes out as the page
  // script's POST (an open fetch in the old document, which then leaves),
  // then the page's own load; a link makes the old document leave at once.
  // The driver reports requests too where the scenario asked for them.
  let sent = false;
  const onRequest = (r) => {
    if (r.isNavigationRequest() || (r.method() === 'POST' && !/\/callback\b/.test(r.url()))) sent = true;
  };
  page.on('request', onRequest);
  try {
    const result = await action();
    const started = Date.now();
    let retried = !retryLostClick;
    const deadline = started + STEP_TIMEOUT_MS;
    await waitNewDocument(page, mark, loadSeen, () => loaded, deadline, async (state) => {
      if (state === 'sent') sent = true;
      if (retried || sent || state !== 'old' || Date.now() - started < LOST_CLICK_MS) return;
      retried = true;
      console.warn(`submitted: the click sent nothing in ${LOST_CLICK_MS} ms (${page.url()}); clicking again`);
      await action();
    }).catch((err) => {
      if (!sent) err.message += '; the browser sent no request';
      throw err;
    });
    return result;
  } finally {
    page.off('request', onRequest);
  }
}

// How often the document is looked at while the load event is awaited.
const DOCUMENT_LOOK_MS = 200;

async function waitNewDocument(page, mark, loadSeen, isLoaded, deadline, onWait) {
  let seenLoaded = 0;
  let state = 'old';
  while (!isLoaded()) {
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for the next page to load (${state} document at ${page.url()})`);
    }
    await Promise.race([loadSeen, pause(DOCUMENT_LOOK_MS)]);
    if (isLoaded()) break;
    const asked = page.evaluate((m) => {
      if (window.qorDocumentMark === m) {
        return window.IWLeaving === true || window.qorUnloading === true || window.qorFetches > 0 ? 'sent' : 'old';
      }
      const nav = performance.getEntriesByType('navigation')[0];
      return nav && nav.loadEventEnd > 0 ? 'loaded' : document.readyState;
    }, mark);
    state = await withTimeout(asked, 'the page', 5000).catch(() => 'navigating');
    if (state !== 'loaded') seenLoaded = 0;
    else if (!seenLoaded) seenLoaded = Date.now();
    else if (Date.now() - seenLoaded > 2000) break;
    await onWait(state);
  }
  await page.waitForFunction(() => document.readyState === 'complete');
}

export async function downloaded(page, action) {
  const dir = page.downloads;
  const before = new Set(fs.readdirSync(dir));
  await action();
  // Chromium writes under a temporary name and renames when done; Firefox
  // first leaves an empty file under the final name, then renames its
  // ".part" file over it.
  const temporary = (f) => /\.(crdownload|part)$/.test(f);
  const finished = () => {
    const files = fs.readdirSync(dir).filter((f) => !before.has(f));
    if (files.some(temporary)) return null;
    // A file can be renamed away between the listing and its size: not yet.
    const size = (f) => fs.statSync(path.join(dir, f), { throwIfNoEntry: false })?.size ?? 0;
    return files.find((f) => size(f) > 0) ?? null;
  };
  const deadline = Date.now() + STEP_TIMEOUT_MS;
  let file = finished();
  for (; !file; file = finished()) {
    if (Date.now() > deadline) throw new Error('timed out waiting for a download');
    await pause(50);
  }
  return path.join(dir, file);
}

// ---- the server under test ----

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

// Whether something accepts connections on the port.
function listening(port, host = '127.0.0.1') {
  return new Promise((resolve) => {
    const socket = net.connect(port, host);
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

// Starts an executable that serves HTTP and waits until it takes
// connections. It binds a port of its own choosing (--port 0) on the
// loopback address only and prints it: a port found free beforehand could
// be taken by another process before the program binds it. Later arguments
// (a --host of the caller's, say) win over these. (An HTTP probe would
// leave a kept-alive connection that the server may close just as a test's
// first request reuses it.)
export async function startServer(exe, extraArgs = []) {
  const child = spawn(exe, ['--port', '0', '--host', '127.0.0.1', ...extraArgs],
                      { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => { output += d; });
  child.stderr.on('data', (d) => { output += d; });
  let failed = null;
  child.once('error', (e) => { failed = e; });
  const stop = () => new Promise((r) => {
    if (child.exitCode !== null || child.signalCode !== null) { r(child.exitCode); return; }
    child.once('exit', r); child.kill('SIGTERM');
  });
  for (let i = 0; i < 400; i++) {
    const served = servedAt(output);
    if (served && await listening(served.port, served.host)) {
      const base = `http://${served.host.includes(':') ? `[${served.host}]` : served.host}:${served.port}`;
      return { base, port: served.port, child, output: () => output, stop };
    }
    if (failed) throw new Error(`server did not start: ${failed.message}`);
    if (child.exitCode !== null) throw new Error(`server exited: ${output}`);
    await pause(25);
  }
  child.kill('SIGKILL');
  throw new Error(`server did not start: ${output}`);
}

// The address and port of the start line "... serving http://HOST:PORT/";
// a program that serves every address names it "localhost", reached here
// at 127.0.0.1.
function servedAt(output) {
  const m = /serving http:\/\/(\[[^\]\s]+\]|[^\s/:]+):(\d+)\//.exec(output);
  if (!m) return null;
  const host = m[1].replace(/^\[|\]$/g, '');
  return { host: host === 'localhost' ? '127.0.0.1' : host, port: Number(m[2]) };
}
