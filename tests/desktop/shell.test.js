'use strict';
// The real application in the private desktop: launch modes, the main
// window, the page's native flag, navigation, menu shortcuts and the inbox.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { App, clipboard, pageWithScript, setClipboard, report, sleep, waitFor, xdotool } = require('./harness');

const title = 'Quendle Redidu';
const selfTestTitle = 'Quendle Redidu \u2014 self-test';

test('a normal launch shows the legal notice first, then the main window, which keeps its minimum size', async (t) => {
  const app = new App({ page: 'keys' }).start();
  t.after(() => app.stop());
  const notice = await app.alert();
  assert.equal(app.windows().some((w) => w.name === title && w.width >= 900), false, 'no main window before the notice is accepted');
  await app.focus(notice);
  xdotool('key', 'Return');
  const main = await app.window(title);
  assert.deepEqual([main.width, main.height], [1280, 840]);
  xdotool('windowsize', main.id, '400', '300');
  await sleep(300);
  const shrunk = app.windows().find((w) => w.id === main.id);
  assert.ok(shrunk.width >= 900 && shrunk.height >= 620, `shrunk to ${shrunk.width}x${shrunk.height}`);
  await report('ready');
  // Closing the main window ends the application.
  await app.focus(main);
  xdotool('key', 'alt+F4');
  assert.equal((await app.exited).code, 0);
});

test('declining the legal notice quits without a window and leaves the inbox', async (t) => {
  const app = new App({ inbox: '{"quote":"unread"}' }).start();
  t.after(() => app.stop());
  await app.focus(await app.alert());
  xdotool('key', 'Tab', 'Return');
  const exit = await app.exited;
  assert.equal(exit.code, 0);
  assert.ok(fs.existsSync(app.inbox()));
});

test('the page sees the native flag only after loading, cannot navigate away or open windows, and loads its own files', async (t) => {
  // Servers of the test's own stand for http and https sites: any
  // connection to them means a navigation was let through.
  const connections = [];
  const servers = await Promise.all([0, 1].map(() => new Promise((resolve) => {
    const server = net.createServer((socket) => {
      connections.push(socket.localPort);
      socket.destroy();
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  })));
  t.after(() => servers.forEach((s) => s.close()));
  const [http, https] = servers.map((s) => s.address().port);

  const urls = [`https://127.0.0.1:${https}/`, `http://127.0.0.1:${http}/`, 'data:text/html,<p>left</p>',
    'quendle:compose?quote=x', `HTTP://127.0.0.1:${http}/upper`, `ftp://127.0.0.1:${http}/`];
  const webRoot = pageWithScript(path.join(__dirname, 'pages', 'probe'), `window.PROBE_URLS = ${JSON.stringify(urls)};\n`);
  t.after(() => fs.rmSync(webRoot, { recursive: true, force: true }));

  const app = new App({ webRoot }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const seen = JSON.parse(await report('probe:', 20000));
  assert.deepEqual(seen, { seenWhileLoading: 'undefined', seenAtLoadEvent: 'undefined', openReturned: 'null' });
  assert.deepEqual(connections, []);
  assert.equal(app.windows().filter((w) => w.width >= 900).length, 1, 'no second window');
  // Another file of the page's folder loads, and gets the flag again.
  await report('second:native');
});

test('menu shortcuts reach the page, and Control+V still pastes into it', async (t) => {
  const app = new App({ page: 'keys' }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const main = await app.window(title);
  await report('ready');
  await app.focus(main);
  const shortcuts = [
    ['ctrl+Return', 'compose clicked'],
    ['ctrl+shift+v', 'pasteIntoEHR:all'],
    ['ctrl+shift+t', 'pasteIntoEHR:fields'],
    ['ctrl+e', 'copyAll'],
    ['ctrl+l', 'lock:manual'],
  ];
  for (const [keys, expected] of shortcuts) {
    setClipboard('-');
    xdotool('key', '--clearmodifiers', keys);
    assert.equal(await report(expected, 5000), '', keys);
  }
  setClipboard('words the clinician copied');
  xdotool('key', '--clearmodifiers', 'ctrl+v');
  assert.equal(await report('typed:', 5000), 'words the clinician copied');
  // Hiding minimises every window of the application.
  xdotool('key', '--clearmodifiers', 'ctrl+h');
  await waitFor('the window to be minimised', () => app.windows().length === 0, 5000);
  assert.equal(app.exit, null);
});

test('an inbox quote reaches the page after load and the file is deleted; a malformed inbox stays', async (t) => {
  const quote = 'I keep waking at 3am, "every night" \\ and then I worry \u00e9\u{1F600}';
  const app = new App({ page: 'keys', inbox: JSON.stringify({ quote, format: 'DAP' }) }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  assert.equal(await report('compose:DAP:'), quote);
  assert.equal(fs.existsSync(app.inbox()), false);
  // Its reports must not be mistaken for the next run's.
  await app.stop();

  const malformed = new App({ page: 'keys', inbox: '{"quote": 42}' }).start();
  t.after(() => malformed.stop());
  await malformed.acceptNotice();
  await report('ready');
  await sleep(300);
  assert.equal(clipboard(), 'ready', 'nothing composed');
  assert.ok(fs.existsSync(malformed.inbox()));
});

test('a missing web folder shows the alert once and leaves the empty window', async (t) => {
  const app = new App({ args: ['--self-test'], webRoot: path.join(os.tmpdir(), 'no-such-quendle-web') }).start();
  t.after(() => app.stop());
  // The alert comes while the window is being built, before its self-test title.
  const alert = await app.alert();
  await app.window(title);
  await app.focus(alert);
  xdotool('key', 'Return');
  await waitFor('the alert to close', () => app.alerts().length === 0);
  await app.window(selfTestTitle);
  await sleep(500);
  assert.equal(app.alerts().length, 0, 'shown once');
  assert.equal(app.exit, null, 'still running');
  assert.equal(app.windows().filter((w) => w.name === selfTestTitle).length, 1);
});

test('a second launch hands over to the running application and exits cleanly', async (t) => {
  const first = new App({ page: 'keys' }).start();
  t.after(() => first.stop());
  await first.focus(await first.alert());
  xdotool('key', 'Return');
  await first.window(title);
  const second = new App({ page: 'keys' });
  second.data = first.data;
  second.start();
  t.after(() => second.stop());
  const exit = await second.exited;
  assert.equal(exit.code, 0);
  assert.equal(first.exit, null);
  // Brought forward, the first instance still shows its one main window.
  await waitFor('one main window', () => first.windows().filter((w) => w.name === title).length === 1, 5000);
});

test('About is one window, brought back rather than opened again', async (t) => {
  const app = new App({ page: 'keys' }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const main = await app.window(title);
  await report('ready');
  const about = async () => {
    await app.focus(main);
    // F10 opens the application's menu, whose first item is About.
    xdotool('key', 'F10');
    await sleep(300);
    xdotool('key', 'Down');
    await sleep(200);
    xdotool('key', 'Return');
    return app.window('About Quendle Redidu');
  };
  const first = await about();
  await app.focus(first);
  xdotool('key', 'Escape');
  await waitFor('About to close', () => !app.windows().some((w) => w.id === first.id), 5000);
  const second = await about();
  assert.equal(second.id, first.id, 'the same dialog');
  assert.equal(app.windows().filter((w) => w.name === 'About Quendle Redidu').length, 1);
});
