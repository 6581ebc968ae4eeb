'use strict';
// Locking: Control+L locks with "manual" and takes our text off the
// clipboard and the primary selection, never another application's; in the
// normal mode the system's events lock with "native": logind's sleep, the
// session's lock and switch on a system bus of the test's own (python3-
// dbusmock's logind), the screensavers on the session bus, and minimising the
// main window. Only the services themselves are listened to.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { App, clipboard, pageWithScript, primary, report, setClipboard, sleep, waitFor, xdotool } = require('./harness');

const pages = path.join(__dirname, 'pages');

// Waits until the clipboard and the primary selection are both empty, and
// fails when the page's lock report comes first.
async function selectionsCleared() {
  await waitFor('the clipboard and the primary selection to be cleared', () => {
    const text = clipboard();
    assert.ok(!text.includes('lock:'), 'the page reported its lock before the clipboard was seen empty');
    return text === '' && primary() === '';
  }, 4000);
}

test('Control+L locks the page and clears our text from the clipboard and the primary selection, not theirs', async (t) => {
  // The page reports its lock two seconds late, so that the test can look
  // at the selections in between.
  const webRoot = pageWithScript(path.join(pages, 'keys'),
    "window.QuendleApp.lock = (reason) => setTimeout(() => window.reportToTest('lock:' + reason), 2000);\n");
  t.after(() => fs.rmSync(webRoot, { recursive: true, force: true }));
  const app = new App({ webRoot }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const main = await app.window('Quendle Redidu');
  await report('ready');
  await app.focus(main);

  // A quote typed, selected and copied in the page.
  const quote = 'a quote the clinician selected';
  xdotool('type', '--delay', '20', quote);
  await report(`typed:${quote}`, 5000);
  xdotool('key', '--clearmodifiers', 'ctrl+a');
  xdotool('key', '--clearmodifiers', 'ctrl+c');
  await waitFor('the copy in the page', () => clipboard() === quote && primary() === quote, 5000);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  await selectionsCleared();
  assert.match(await report('lock:', 5000), /^manual/);

  // The guard's own note text goes the same way.
  xdotool('key', '--clearmodifiers', 'ctrl+e');
  await waitFor('the note on the clipboard', () => clipboard().includes('copyAll'), 5000);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  await selectionsCleared();

  // What another application holds is never touched.
  await sleep(2200);
  setClipboard('copied in another application');
  xdotool('key', '--clearmodifiers', 'End', 'ctrl+a');
  await waitFor('the selection in the page', () => primary() === quote, 5000);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  await waitFor('the primary selection to be cleared', () => primary() === '', 3000);
  assert.equal(clipboard(), 'copied in another application');
});

// A message bus of the test's own standing for the system bus.
function startSystemBus(t) {
  const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
  t.after(() => daemon.kill('SIGTERM'));
  return new Promise((resolve, reject) => {
    let out = '';
    daemon.stdout.on('data', (d) => {
      out += d;
      if (out.includes('\n')) resolve(out.trim());
    });
    daemon.on('exit', () => reject(new Error('the test bus did not start')));
  });
}

function startMock(t, args, env = {}) {
  // The system's Python, where Debian installs python3-dbusmock.
  const mock = spawn('/usr/bin/python3', ['-m', 'dbusmock', ...args], { stdio: 'ignore', env: { ...process.env, ...env } });
  t.after(() => mock.kill('SIGTERM'));
}

function gdbus(bus, ...args) {
  const where = bus === 'session' ? ['--session'] : ['--address', bus];
  return execFileSync('gdbus', [args[0], ...where, ...args.slice(1)], { encoding: 'utf8', timeout: 5000, stdio: ['ignore', 'pipe', 'pipe'] });
}

async function mockReady(bus, name, probe) {
  await waitFor(`the mock ${name}`, () => {
    try {
      probe();
      return true;
    } catch {
      return false;
    }
  }, 10000);
}

function mockCall(bus, name, objectPath, method, ...args) {
  return gdbus(bus, 'call', '--dest', name, '--object-path', objectPath, '--method', method, ...args);
}

test('system events lock the page with "native" in the normal mode, and only their own services count', async (t) => {
  const system = await startSystemBus(t);
  startMock(t, ['--system', '--template', 'logind'], { DBUS_SYSTEM_BUS_ADDRESS: system });
  await mockReady(system, 'logind', () => mockCall(system, 'org.freedesktop.login1', '/org/freedesktop/login1',
    'org.freedesktop.DBus.Mock.AddSession', 'c7', 'seat0', '1000', 'clinician', 'true'));
  startMock(t, ['--session', '--template', 'gnome_screensaver']);
  startMock(t, ['--session', 'org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver', 'org.freedesktop.ScreenSaver']);
  await mockReady('session', 'GNOME screensaver', () => mockCall('session', 'org.gnome.ScreenSaver', '/org/gnome/ScreenSaver',
    'org.gnome.ScreenSaver.GetActive'));
  await mockReady('session', 'screensaver', () => mockCall('session', 'org.freedesktop.ScreenSaver',
    '/org/freedesktop/ScreenSaver', 'org.freedesktop.DBus.Mock.GetCalls'));

  const app = new App({ page: 'keys', env: { DBUS_SYSTEM_BUS_ADDRESS: system, XDG_SESSION_ID: 'c7' } }).start();
  t.after(() => app.stop());
  await app.focus(await app.alert());
  xdotool('key', 'Return');
  const main = await app.window('Quendle Redidu');
  await report('ready');

  let locks = 0;
  const lockedOnce = async (what) => {
    locks += 1;
    await waitFor(`a native lock on ${what}`,
      () => clipboard().split('\n').filter((line) => line === 'lock:native').length >= locks, 10000);
  };
  const emit = (bus, name, objectPath, iface, member, signature, args) =>
    mockCall(bus, name, objectPath, 'org.freedesktop.DBus.Mock.EmitSignal', iface, member, signature, args);

  // Signals that are not the services' own, or say the opposite, lock nothing.
  gdbus('session', 'emit', '--object-path', '/org/gnome/ScreenSaver', '--signal', 'org.gnome.ScreenSaver.ActiveChanged', 'true');
  gdbus(system, 'emit', '--object-path', '/org/freedesktop/login1', '--signal', 'org.freedesktop.login1.Manager.PrepareForSleep', 'true');
  emit(system, 'org.freedesktop.login1', '/org/freedesktop/login1', 'org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', '[<false>]');

  emit(system, 'org.freedesktop.login1', '/org/freedesktop/login1', 'org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', '[<true>]');
  await lockedOnce('sleep');
  emit(system, 'org.freedesktop.login1', '/org/freedesktop/login1/session/c7', 'org.freedesktop.login1.Session', 'Lock', '', '[]');
  await lockedOnce('the session lock');
  mockCall(system, 'org.freedesktop.login1', '/org/freedesktop/login1/session/c7', 'org.freedesktop.DBus.Mock.UpdateProperties',
    'org.freedesktop.login1.Session', "{'Active': <false>}");
  await lockedOnce('the session becoming inactive');
  mockCall('session', 'org.gnome.ScreenSaver', '/org/gnome/ScreenSaver', 'org.gnome.ScreenSaver.SetActive', 'true');
  await lockedOnce('the GNOME screensaver');
  emit('session', 'org.freedesktop.ScreenSaver', '/org/freedesktop/ScreenSaver', 'org.freedesktop.ScreenSaver', 'ActiveChanged', 'b', '[<true>]');
  await lockedOnce('the screensaver');
  xdotool('windowminimize', main.id);
  await lockedOnce('minimising the main window');
  await sleep(500);
  assert.equal(clipboard().split('\n').filter((line) => line.startsWith('lock:')).length, locks, 'one lock per event, none more');
});
