'use strict';
// The real application's web view does only what the shell allows: a page of
// the test's own asks for every permission, reaches for the clipboard, leaves
// for files outside its folder, fails a load and starts downloads; the test
// right-clicks, drags a link onto the page and asks for the inspector. Servers
// of the test's own must see no request at all.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { App, report, setClipboard, sleep, waitFor, xdotool } = require('./harness');

// What the test was doing when a request came, for the failure message.
let phase = 'page';
function listen(connections) {
  return new Promise((resolve) => {
    const server = net.createServer((socket) => {
      connections.push(`${socket.localPort}@${phase}`);
      socket.destroy();
    });
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// The page's folder, a file beside it (outside) and a link out of it.
function pageFolders(settings) {
  const base = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-lockdown-'));
  const web = path.join(base, 'web');
  fs.cpSync(path.join(__dirname, 'pages', 'lockdown'), web, { recursive: true });
  fs.writeFileSync(path.join(base, 'outside.html'), '<!doctype html><script>' +
    "window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'outside:loaded' });</script>");
  fs.symlinkSync(path.join(base, 'outside.html'), path.join(web, 'link-out.html'));
  fs.writeFileSync(path.join(web, 'settings.js'), `window.LOCKDOWN = ${JSON.stringify(settings(base, web))};\n`);
  const index = path.join(web, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<script src="settings.js"></script>\n</body>'));
  return { base, web };
}

function filesUnder(folder) {
  return fs.readdirSync(folder, { recursive: true });
}

// The items of the menu the application shows now, as assistive technologies
// see them, without mnemonics.
function menuItems(pid) {
  const out = execFileSync(process.env.QUENDLE_ATSPI_FOCUS, ['--menu', String(pid)], { encoding: 'utf8', timeout: 10000 });
  return out.split('\n').filter(Boolean).map((line) => line.replace(/_/g, ''));
}

test('the web view opens, saves, inspects, grants and navigates nothing beyond its own folder', async (t) => {
  const connections = [];
  const servers = await Promise.all([listen(connections), listen(connections), listen(connections)]);
  t.after(() => servers.forEach((s) => s.close()));
  const [first, second, third] = servers.map((s) => s.address().port);

  const { base, web } = pageFolders((root, folder) => ({
    linkURL: `http://127.0.0.1:${first}/`, plainURL: `http://127.0.0.1:${third}/plain`,
    leave: ['file:///etc/passwd', `file://${root}/outside.html`, `file://${folder}/../outside.html`,
      `file://${folder}/link-out.html`, `file://${folder}/%2e%2e/outside.html`, `http://127.0.0.1:${second}/left`],
  }));
  t.after(() => fs.rmSync(base, { recursive: true, force: true }));

  const app = new App({ webRoot: web });
  fs.mkdirSync(path.join(app.home, 'Downloads'));
  app.env = { HOME: app.home };
  app.start();
  await app.acceptNotice();
  t.after(() => app.stop());

  const seen = JSON.parse(await report('lockdown:', 60000));
  phase = 'menus';
  for (const [name, state] of Object.entries(seen.permissions)) {
    assert.ok(!String(state).startsWith('granted'), `${name}: ${state}`);
  }
  assert.deepEqual(seen.clipboard, { api: 'undefined', read: 'absent', write: 'absent', paste: false, copy: false });
  assert.deepEqual(seen.afterFailedLoad, { flag: false, page: 'lockdown' }, 'no error page, no page-loaded step');
  const saved = filesUnder(app.home).filter((name) => /lockdown-|notes\.bin|download\.bin/.test(name));
  assert.deepEqual(saved, [], 'nothing downloaded');

  const main = await app.window('Quendle Redidu');
  await app.focus(main);
  // The link's menu would offer to open, download and copy it: nothing of
  // that is left, so there is no menu at all.
  xdotool('mousemove', '--window', main.id, '200', '90');
  xdotool('click', '3');
  await sleep(1000);
  assert.deepEqual(menuItems(app.child.pid), [], 'no menu on a link');
  xdotool('key', 'Escape');
  // A text field's menu keeps the editing items only.
  setClipboard('something to paste');
  xdotool('mousemove', '--window', main.id, '200', '580');
  xdotool('click', '1');
  xdotool('click', '3');
  const items = await waitFor('the field menu', () => {
    const shown = menuItems(app.child.pid);
    return shown.length ? shown : null;
  }, 10000);
  xdotool('key', 'Escape');
  const editing = ['menu|Cut', 'menu|Copy', 'menu|Paste', 'menu|Delete', 'menu|Select All', 'menu|Paste As Plain Text', 'separator|'];
  assert.ok(items.includes('menu|Paste'), items.join(', '));
  assert.deepEqual(items.filter((item) => !editing.includes(item)), [], items.join(', '));

  phase = 'drag';
  // A link dragged onto the page would load it, though it is a file of the
  // page's own folder: drops of links and files go nowhere.
  xdotool('mousemove', '--window', main.id, '200', '230');
  xdotool('mousedown', '1');
  for (let y = 240; y <= 400; y += 20) {
    xdotool('mousemove', '--window', main.id, '220', String(y));
    await sleep(60);
  }
  await sleep(300);
  xdotool('mouseup', '1');
  await sleep(1500);
  setClipboard('-');
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  assert.deepEqual(JSON.parse(await report('still-here:', 10000)), { dragStarted: true, dropSeen: false });

  phase = 'inspector';
  // No inspector either.
  const before = app.windows().map((w) => w.id);
  xdotool('key', '--clearmodifiers', 'ctrl+shift+i');
  await sleep(1000);
  assert.deepEqual(app.windows().filter((w) => !before.includes(w.id)), [], 'no new window');
  assert.deepEqual(connections, [], 'no request left the page');
});
