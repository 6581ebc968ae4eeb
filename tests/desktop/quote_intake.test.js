'use strict';
// Quotes from outside reach the running application: a second launch with a
// quendle: URL hands it over and exits, a URL that comes while the page is
// still loading waits for it, a launch without one brings the window back,
// and the installed desktop entry makes the desktop open quendle: URLs with
// the running application.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { App, pageWithScript, report, waitFor, xdotool } = require('./harness');

const title = 'Quendle Redidu';

async function acceptNotice(app) {
  await app.focus(await app.alert());
  xdotool('key', 'Return');
  return app.window(title);
}

// Another start of the application with the same data, as a launcher would
// make it; it ends once it has handed over.
async function secondLaunch(first, args, env = {}) {
  const second = new App({ args, webRoot: first.webRoot, env });
  second.data = first.data;
  second.start();
  const exit = await second.exited;
  fs.rmSync(second.home, { recursive: true, force: true });
  return exit;
}

test('a second launch with quote URLs hands them to the running page in order and exits', async (t) => {
  const first = new App({ page: 'keys' }).start();
  t.after(() => first.stop());
  await acceptNotice(first);
  await report('ready');
  const exit = await secondLaunch(first, ['quendle://compose?quote=Hello%20there&format=DAP',
    'quendle:compose?format=BIRP&quote=a+b%2Bc%20%22d%22%0Ae']);
  assert.equal(exit.code, 0);
  assert.equal(await report('compose:DAP:'), 'Hello there');
  assert.equal(await report('compose:BIRP:'), 'a+b+c "d"');
  assert.equal(first.exit, null);
});

test('a URL that arrives while the page is still loading waits for the loaded page', async (t) => {
  // The page's application object exists only from its load event on, and
  // an early script keeps the page loading for a while.
  const webRoot = pageWithScript(null, `
    const until = Date.now() + 3000;
    while (Date.now() < until) {}
    window.addEventListener('load', () => {
      window.QuendleApp = { composeFromQuote: (quote, format) =>
        window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'compose:' + format + ':' + quote }) };
    });
  `);
  t.after(() => fs.rmSync(webRoot, { recursive: true, force: true }));
  const first = new App({ webRoot }).start();
  t.after(() => first.stop());
  await acceptNotice(first);
  assert.equal((await secondLaunch(first, ['quendle://compose?quote=early&format=DAP'])).code, 0);
  assert.equal(await report('compose:DAP:', 20000), 'early');
});

test('a second launch without a URL brings the hidden window back', async (t) => {
  const first = new App({ page: 'keys' }).start();
  t.after(() => first.stop());
  const main = await acceptNotice(first);
  await report('ready');
  await first.focus(main);
  xdotool('key', '--clearmodifiers', 'ctrl+h');
  await waitFor('the window to be hidden', () => first.windows().length === 0, 5000);
  assert.equal((await secondLaunch(first, [])).code, 0);
  await waitFor('the window to come back', () => first.windows().some((w) => w.name === title), 5000);
  assert.equal(first.exit, null);
});

test('the installed application is the desktop\'s handler of quendle: URLs and gets them while running', async (t) => {
  const prefix = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-install-'));
  t.after(() => fs.rmSync(prefix, { recursive: true, force: true }));
  execFileSync('cmake', ['--install', process.env.QUENDLE_BUILD_DIR, '--prefix', prefix], { stdio: 'ignore' });
  const share = path.join(prefix, 'share');
  for (const file of ['bin/quendle-redidu', 'share/quendle-redidu/web/index.html', 'share/quendle-redidu/web/shell.json',
    'share/applications/app.quendle.Redidu.desktop', 'share/metainfo/app.quendle.Redidu.metainfo.xml',
    'share/icons/hicolor/scalable/apps/app.quendle.Redidu.svg']) {
    assert.ok(fs.existsSync(path.join(prefix, file)), file);
  }

  // What a package's install step does after placing a desktop entry.
  execFileSync('update-desktop-database', [path.join(share, 'applications')], { stdio: 'ignore' });
  const env = { PATH: `${path.join(prefix, 'bin')}:${process.env.PATH}`, XDG_DATA_DIRS: `${share}:/usr/share` };
  const handler = execFileSync('gio', ['mime', 'x-scheme-handler/quendle'], { env: { ...process.env, ...env }, encoding: 'utf8' });
  assert.match(handler, /app\.quendle\.Redidu\.desktop/);

  const first = new App({ page: 'keys', env });
  first.binary = path.join(prefix, 'bin', 'quendle-redidu');
  first.start();
  t.after(() => first.stop());
  await acceptNotice(first);
  await report('ready');
  execFileSync('gio', ['open', 'quendle://compose?quote=from%20the%20desktop&format=DAP'],
    { env: { ...process.env, ...env, XDG_DATA_HOME: first.data }, stdio: 'ignore', timeout: 10000 });
  assert.equal(await report('compose:DAP:'), 'from the desktop');
});
