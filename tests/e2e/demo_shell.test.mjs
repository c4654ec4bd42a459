// The demonstration shell: the program answers curl and browsers with the
// main page, every visit gets its own session, the left menu hovers, opens
// built pages and leaves the page in place for headers, unbuilt pages and
// forged indexes.
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { BINARY_DIR, BROWSERS, browserTest, dialogsShown, pause, startServer, submitted, text } from './lib/harness.mjs';
import { leftMenuItems } from './lib/gridpages.mjs';

const DEMO = path.join(BINARY_DIR, 'demo', 'qordemo');
// The same shell with stand-in pages on items 2 (opens), 3 and 4 (fail).
const TESTAPP = path.join(BINARY_DIR, 'demo', 'qor_demo_testapp');
const MENU = 'QORSTATICMENU1FRAMELEFTFRAME1';
const CHROME_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36';

// Run without holding up the other browser's run, which shares this process.
async function curl(url, userAgent) {
  const args = ['-sS', '-L', '--max-time', '60', '-A', userAgent ?? '', '-w', '\n%{url_effective}', url];
  const { stdout } = await promisify(execFile)('curl', args, { encoding: 'utf8' });
  const cut = stdout.lastIndexOf('\n');
  return { body: stdout.slice(0, cut), url: stdout.slice(cut + 1) };
}

const get = (url) => fetch(url, { signal: AbortSignal.timeout(60000) });

function itemCaption(html, i) {
  const m = html.match(new RegExp(`id="${MENU}it${i}"[^>]*valign="middle">([\\s\\S]*?)</td></tr></table>`));
  return m ? m[1] : null;
}

function assertMainPage(html) {
  assert.match(html, /<title>QVO Web Components Demo<\/title>/);
  assert.match(html, />QVO Web Components<\/SPAN>/);
  // Every entry of the menu, however many pages it offers.
  const cells = html.match(new RegExp(`id="${MENU}cell\\d+"`, 'g')) ?? [];
  assert.ok(cells.length >= 40, `${cells.length} menu entries`);
  assert.equal(itemCaption(html, 2), '<FONT color="#7798C4"><B>Demo Calendars</B></FONT>');
  assert.equal(itemCaption(html, 0), '<B>Misc Components :</B>');
  assert.equal(itemCaption(html, 27), '<B>Grid Components :</B>');
}

async function openSession(browser, base, options) {
  const page = await browser.newPage(options);
  await page.goto(base + '/');
  await page.waitForFunction(() => document.readyState === 'complete');
  return page;
}

const cell = (i) => `#${MENU}it${i}`;
const background = (page, i) =>
  page.evaluate((id) => getComputedStyle(document.getElementById(id)).backgroundColor, `${MENU}it${i}`);

// Clicks a menu item and waits for the page that the full submit brings.
const clickAndWait = (page, i) => submitted(page, () => page.click(cell(i)));

browserTest('demonstration program', async (t, browser) => {
  const server = await startServer(DEMO);
  t.after(() => server.stop());
  await t.test('prints the URL it serves, an IPv6 address in brackets, and serves there alone', async () => {
    // Started by the harness: a port of its own on the loopback address.
    assert.match(server.output(), new RegExp(`serving http://127\\.0\\.0\\.1:${server.port}/`));
    assert.equal(server.base, `http://127.0.0.1:${server.port}`);
    assert.ok(server.port > 0);
    const refused = (host, port) => new Promise((resolve) => {
      const s = net.connect(port, host);
      s.once('connect', () => { s.destroy(); resolve(false); });
      s.once('error', () => resolve(true));
    });
    // Another address of this machine reaches nothing.
    const outside = Object.values(os.networkInterfaces()).flat().find((a) => !a.internal && a.family === 'IPv4');
    if (outside) assert.equal(await refused(outside.address, server.port), true, outside.address);
    const v6 = await startServer(DEMO, ['--host', '::1']);
    t.after(() => v6.stop());
    assert.match(v6.output(), new RegExp(`serving http://\\[::1\\]:${v6.port}/\n`));
    assert.equal(v6.base, `http://[::1]:${v6.port}`);
    assert.equal((await get(v6.base + '/files/iw.css')).status, 200);
    assert.equal(await refused('127.0.0.1', v6.port), true);
    await v6.stop();
    // Every address: the start line names one the browser opens as typed.
    const any = await startServer(DEMO, ['--host', '::']);
    t.after(() => any.stop());
    const printed = /serving (http:\/\/\S+)\n/.exec(any.output())[1];
    assert.equal(printed, `http://localhost:${any.port}/`);
    const typed = await browser.newPage();
    await typed.goto(printed);
    assert.equal(await typed.title(), 'QVO Web Components Demo');
    await typed.close();
    await any.stop();
  });

  await t.test('curl gets the main page, with and without a browser User-Agent, each in its own session', async () => {
    const plain = await curl(server.base + '/');
    const chrome = await curl(server.base + '/', CHROME_UA);
    assertMainPage(plain.body);
    assertMainPage(chrome.body);
    assert.match(plain.url, /\/[0-9a-f]{32}\/$/);
    assert.match(chrome.url, /\/[0-9a-f]{32}\/$/);
    assert.notEqual(plain.url, chrome.url);
  });

  await t.test('the files folder serves the style sheet and the banner', async () => {
    const css = await get(server.base + '/files/iw.css');
    assert.equal(css.status, 200);
    assert.match(css.headers.get('content-type'), /^text\/css/);
    assert.match(await css.text(), /font-family/);
    const png = await get(server.base + '/files/BANNER.PNG');
    assert.equal(png.status, 200);
    assert.equal(png.headers.get('content-type'), 'image/png');
    assert.deepEqual([...new Uint8Array(await png.arrayBuffer()).slice(0, 4)], [0x89, 0x50, 0x4e, 0x47]);
    const outside = await get(server.base + '/files/../demo/qordemo');
    assert.equal(outside.status, 404);
    await outside.arrayBuffer();
  });

  await t.test('banner shown, hover changes an item, headers do nothing', async () => {
    const page = await openSession(browser, server.base);
    assert.equal(await page.title(), 'QVO Web Components Demo');
    await page.waitForFunction(() => document.getElementById('IWIMAGE1FRAMETOPFRAME1_IMG').complete);
    assert.equal(await page.evaluate(() => document.getElementById('IWIMAGE1FRAMETOPFRAME1_IMG').naturalWidth), 380);
    assert.equal(await text(page, cell(2)), 'Demo Calendars');

    const before = await background(page, 4);
    await page.hover(cell(4));
    assert.equal(await background(page, 4), 'rgb(254, 220, 146)');
    assert.equal(await page.evaluate((id) => getComputedStyle(document.getElementById(id)).borderTopColor,
                                     `${MENU}it4`), 'rgb(119, 152, 196)');
    await page.mouse.move(700, 500);
    assert.equal(await background(page, 4), before);

    // A header has no hover look and its click sends nothing.
    const url = page.url();
    await page.evaluate(() => { window.stillHere = true; });
    for (const header of [0, 27]) {
      const headerBefore = await background(page, header);
      await page.hover(cell(header));
      assert.equal(await background(page, header), headerBefore);
      await page.click(cell(header));
    }
    await pause(300);
    assert.equal(page.url(), url);
    assert.equal(await page.evaluate(() => window.stillHere), true);
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });

  await t.test('an unknown session gets a page headed with the application title', async () => {
    const r = await get(server.base + '/0123456789abcdef0123456789abcdef/');
    assert.equal(r.status, 404);
    const html = await r.text();
    assert.match(html, /<h1>QVO Web Components Demo<\/h1>/);
    assert.doesNotMatch(html, /MyApp/);
  });

  await t.test('a tab showing a page the other tab left: its actions change nothing and say so', async () => {
    const STALE = 'This page was out of date, so your last action was not carried out. The current page is shown now.';
    const LEAVE = 'Leave this page? What you typed here has not been saved.';
    // The menu asks before it leaves what the first tab typed: Leave.
    const first = await openSession(browser, server.base, {
      onDialog: (d) => (d.message() === LEAVE ? d.accept() : d.dismiss()),
    });
    await clickAndWait(first, 4);  // Demo Edits
    const second = await browser.newPage();
    await second.goto(first.url());
    await second.waitForFunction(() => document.readyState === 'complete');
    await clickAndWait(second, 3);  // Demo Creditcards
    // The first tab still shows the edits: a spin step calls back.
    await first.bringToFront();
    const reloaded = first.waitForNavigation();
    await first.click('#QORADVSPINEDIT1upbtnNS');
    assert.deepEqual(await dialogsShown(first, 1), [STALE]);
    await reloaded;
    await first.waitForSelector('#QORCCNUMEDIT1');
    assert.equal(await first.$('#QORADVSPINEDIT1ED'), null);
    // The second tab moves on again; the first one's menu click (a full
    // submit with its card field) is not carried out.
    await second.bringToFront();
    await clickAndWait(second, 2);  // Demo Calendars
    await first.bringToFront();
    await first.type('#QORCCNUMEDIT1', '4111111111111111');
    await clickAndWait(first, 5);  // Demo HTML Controls
    assert.deepEqual(await dialogsShown(first, 3), [STALE, LEAVE, STALE]);
    assert.notEqual(await first.$('#QORCALENDAR1'), null);
    await second.bringToFront();
    await second.reload();
    await second.waitForFunction(() => document.readyState === 'complete');
    assert.notEqual(await second.$('#QORCALENDAR1'), null);
    assert.deepEqual(second.dialogs, []);
    // The current page's own actions go on.
    await clickAndWait(second, 3);
    assert.notEqual(await second.$('#QORCCNUMEDIT1'), null);
    assert.deepEqual(first.qorErrors, []);
    assert.deepEqual(second.qorErrors, []);
    await second.close();
    await first.close();
  });

  // Each page of the menu as the server sends it (a submit of its item), and
  // every picture its markup, its scripts and its style sheets name, fetched
  // while the page is the session's. The server names the same pictures for
  // every browser: one browser's run is enough.
  if (browser.name === BROWSERS[0]) await t.test('every picture every page names answers 200 and has an alt text', async () => {
    const page = await openSession(browser, server.base);
    const items = (await leftMenuItems(page)).map((id) => Number(id.slice(`${MENU}it`.length)));
    const report = await page.evaluate(async ({ menu, items }) => {
      const picture = /(?:url\(\s*['"]?|['"])([^'"()\s<>]+?\.(?:gif|png|jpe?g|bmp|ico|svg))(?=['")?#])/gi;
      const named = (text, base) => [...text.matchAll(picture)].map((m) => new URL(m[1], base).href);
      const broken = [];
      const unnamed = [];
      const seen = new Set();
      const sheets = new Map();
      let html = document.documentElement.outerHTML;
      const opened = [];
      for (const item of items) {
        const doc = new DOMParser().parseFromString(html, 'text/html');
        const body = new URLSearchParams({ IW_Action: menu, IW_ActionParam: String(item),
          IW_PageID: doc.getElementById('IW_PageID').value, IW_PageState: doc.getElementById('IW_PageState').value });
        const r = await fetch(location.pathname, { method: 'POST', body });
        html = await r.text();
        const shown = new DOMParser().parseFromString(html, 'text/html');
        opened.push(shown.getElementById('IW_PageID')?.value);
        // A picture without alternative text is read out by its file name,
        // whether it comes from the files folder or is drawn per session.
        for (const img of shown.querySelectorAll('img:not([alt]), input[type=image]:not([alt])'))
          unnamed.push(`item ${item}: ${img.outerHTML.slice(0, 160)}`);
        const urls = new Set(named(html, location.href));
        for (const link of shown.querySelectorAll('link[rel=stylesheet][href]')) {
          const href = new URL(link.getAttribute('href'), location.href).href;
          if (!sheets.has(href)) sheets.set(href, await (await fetch(href)).text());
          for (const u of named(sheets.get(href), href)) urls.add(u);
        }
        for (const u of urls) {
          if (seen.has(u)) continue;
          seen.add(u);
          const answer = await fetch(u);
          const bytes = (await answer.arrayBuffer()).byteLength;
          if (answer.status !== 200 || !bytes) broken.push(`item ${item}: ${u} ${answer.status}`);
        }
      }
      return { broken, unnamed, pictures: seen.size, pages: new Set(opened).size };
    }, { menu: MENU, items });
    assert.deepEqual(report.broken, []);
    assert.deepEqual(report.unnamed, []);
    // Each submit opened a page of its own, and the pages name a good many
    // pictures (the files folder and the session's drawn ones).
    assert.equal(report.pages, items.length);
    assert.ok(report.pictures > 120, `only ${report.pictures} pictures named`);
    await page.close();
  });

  await t.test('forged menu indexes leave the main page in place and the session usable', async () => {
    const page = await openSession(browser, server.base);
    const url = page.url();
    // A header's index and the one past the last entry, found by what they are.
    const { header, past } = await page.evaluate((m) => {
      const cells = [...document.querySelectorAll(`td[id^="${m}it"]`)];
      const grids = cells.find((c) => c.textContent.includes('Grid Components'));
      return { header: grids.id.slice(`${m}it`.length), past: String(cells.length) };
    }, MENU);
    for (const forged of [header, past, '-1', 'abc']) {
      for (const withField of [false, true]) {
        const html = await page.evaluate(async ({ forged, withField, menu }) => {
          // Posted in the page's state: refused for the index alone.
          const body = new URLSearchParams({ IW_Action: menu, IW_ActionParam: forged,
            IW_PageState: document.getElementById('IW_PageState').value });
          if (withField) body.set(menu, forged);
          const r = await fetch(location.pathname, { method: 'POST', body });
          return r.status + '\n' + await r.text();
        }, { forged, withField, menu: MENU });
        assert.ok(html.startsWith('200\n'), `${forged}: ${html.slice(0, 80)}`);
        assertMainPage(html.slice(4));
      }
    }
    await page.reload();
    await page.waitForFunction(() => document.readyState === 'complete');
    assert.equal(page.url(), url);
    assert.equal(await text(page, cell(2)), 'Demo Calendars');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
  await server.stop();
  await t.test('stops cleanly on SIGTERM', () => {
  assert.equal(server.child.exitCode, 0);
  assert.match(server.output(), /stopped/);
  });
});

browserTest('page switching in the shell', async (t, browser) => {
  const server = await startServer(TESTAPP);
  t.after(() => server.stop());
  await t.test('a built page opens; an unbuilt one leaves the page in place', async () => {
    const page = await openSession(browser, server.base);
    const url = page.url();

    await clickAndWait(page, 10);  // "Demo Menus": not built here
    assert.equal(page.url(), url);
    assert.equal(await text(page, cell(2)), 'Demo Calendars');
    assert.equal(await page.$('#STUBLABEL'), null);

    await clickAndWait(page, 2);
    assert.equal(await text(page, '#STUBLABEL'), 'Stand-in page');
    // The demonstration pages link the files folder's style sheet, and
    // their own frame shows the frame's copy of the items.
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).color), 'rgb(31, 42, 56)');
    assert.equal(await text(page, cell(2)), 'Demo Calenders');
    // The frames were aligned by the page's OnCreate.
    const left = await page.evaluate(() => document.getElementById('FRAMELEFTFRAME1').getBoundingClientRect().top);
    assert.equal(left, 100);

    // Hover works on the new page too, and the menu leads back to the page.
    await page.hover(cell(5));
    assert.equal(await background(page, 5), 'rgb(254, 220, 146)');
    await clickAndWait(page, 2);
    assert.equal(await text(page, '#STUBLABEL'), 'Stand-in page');
    assert.deepEqual(page.qorErrors, []);
    assert.deepEqual(page.dialogs, []);
    await page.close();
  });

  await t.test('a page that fails to open shows the error and the previous page stays', async () => {
    const page = await openSession(browser, server.base);
    await clickAndWait(page, 4);
    assert.deepEqual(await dialogsShown(page, 1), ['Cannot open the demonstration database.']);
    assert.equal(await text(page, cell(2)), 'Demo Calendars');
    await clickAndWait(page, 2);
    assert.equal(await text(page, '#STUBLABEL'), 'Stand-in page');
    assert.deepEqual(page.qorErrors, []);
    await page.close();
  });
});
