// Drives the real application inside the private desktop: starts it with its
// own data folder and page, and watches the X clipboard, where the tests'
// pages put what they observed (through the shell's own copy message).
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const binary = process.env.QUENDLE_BINARY;
const pages = path.join(__dirname, 'pages');
const appName = 'Quendle Redidu';

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function waitFor(what, probe, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

function run(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 5000 });
  } catch {
    return '';
  }
}

function clipboard() {
  return run('xclip', ['-o', '-selection', 'clipboard']);
}

// The primary selection: the text last selected, pasted with a middle click.
function primary() {
  return run('xclip', ['-o', '-selection', 'primary']);
}

// Puts a text on the clipboard from another application. xclip serves it from
// a background process of its own until some other owner takes the clipboard.
function setClipboard(text) {
  execFileSync('xclip', ['-i', '-selection', 'clipboard'], { input: text, timeout: 5000, stdio: ['pipe', 'ignore', 'ignore'] });
}

function xdotool(...args) {
  return run('xdotool', args).trim();
}

// Visible windows of a process, as [{id, name, width, height}].
function windowsOf(pid) {
  const ids = xdotool('search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
  return ids.map((id) => {
    const geometry = xdotool('getwindowgeometry', id).match(/Geometry: (\d+)x(\d+)/);
    return {
      id,
      name: xdotool('getwindowname', id),
      width: geometry ? Number(geometry[1]) : 0,
      height: geometry ? Number(geometry[2]) : 0,
    };
  });
}

class App {
  // `clipboard` is what another application holds on the clipboard when the
  // application starts; by default a dash, so that no report of an earlier
  // run can be mistaken for one of this run.
  // `env` adds to or overrides the environment the application starts with.
  constructor({ args = [], page = 'probe', webRoot, inbox, clipboard: held = '-', env = {} } = {}) {
    this.held = held;
    this.home = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-desktop-'));
    this.data = path.join(this.home, 'data');
    this.support = path.join(this.data, 'QuendleRedidu');
    if (inbox !== undefined) {
      fs.mkdirSync(this.support, { recursive: true, mode: 0o700 });
      fs.writeFileSync(this.inbox(), inbox);
    }
    this.args = args;
    this.env = env;
    this.webRoot = webRoot ?? path.join(pages, page);
    this.exit = null;
  }

  inbox() {
    return path.join(this.support, 'inbox.json');
  }

  start() {
    setClipboard(this.held);
    this.child = spawn(this.binary ?? binary, this.args, {
      env: { ...process.env, XDG_DATA_HOME: this.data, QUENDLE_WEB_ROOT: this.webRoot, ...this.env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    this.stdout = '';
    this.child.stdout.on('data', (d) => (this.stdout += d));
    this.child.stderr.on('data', () => {});
    this.exited = new Promise((resolve) =>
      this.child.on('exit', (code, signal) => {
        this.exit = { code, signal };
        resolve(this.exit);
      }),
    );
    return this;
  }

  windows() {
    return windowsOf(this.child.pid);
  }

  async window(name) {
    const alert = (w) => this.alerts().some((a) => a.id === w.id);
    return waitFor(`a window named "${name}"`, () => this.windows().find((w) => w.name === name && !alert(w)));
  }

  // An alert carries the application's name as its title, like the main
  // window in a normal launch, but is narrower than the main window can be.
  alerts() {
    return this.windows().filter((w) => w.name === appName && w.width < 900);
  }

  async alert() {
    return waitFor('an alert', () => this.alerts()[0]);
  }

  // Accepts the legal notice of a normal launch, with its default button.
  // Tests that need the page running use the normal mode: a "--self-test"
  // run pastes into its practice form and ends itself.
  async acceptNotice() {
    await this.focus(await this.alert());
    xdotool('key', 'Return');
    return this;
  }

  async focus(window) {
    xdotool('windowactivate', '--sync', window.id);
    await waitFor('keyboard focus', () => xdotool('getactivewindow') === window.id, 5000);
  }

  async stop() {
    if (this.exit === null) {
      this.child.kill('SIGTERM');
      await this.exited;
    }
    // The engine's helper processes may still be writing their storage for
    // a moment after the application has gone.
    fs.rmSync(this.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

// Focus changes as assistive technologies are told of them, one "role|name"
// line each, from a listener that runs for the whole test file.
const focus = { lines: [], seen: 0, listener: null };

function watchFocus() {
  if (focus.listener) return Promise.resolve();
  focus.listener = spawn(process.env.QUENDLE_ATSPI_FOCUS, [], { stdio: ['ignore', 'pipe', 'ignore'] });
  let partial = '';
  focus.listener.stdout.on('data', (chunk) => {
    const parts = (partial + chunk).split('\n');
    partial = parts.pop();
    focus.lines.push(...parts);
  });
  // It must not keep the test file running; it ends with it.
  focus.listener.unref();
  focus.listener.stdout.unref();
  process.on('exit', () => focus.listener.kill('SIGTERM'));
  return waitFor('the focus listener', () => focus.lines.includes('listening'), 10000);
}

// Waits until the keyboard focus goes to an element with this role whose
// name starts with `name`, later than the focus the previous call waited for.
// A focus set while the page was still joining the accessibility bus is
// never announced, so now and then the trees are walked once to look.
async function focusOn(role, name = '', timeoutMs = 20000) {
  const wanted = `${role}|${name}`;
  let nextLook = Date.now() + 2000;
  try {
    await waitFor(`the focus on ${wanted}`, () => {
      const index = focus.lines.findIndex((line, i) => i >= focus.seen && line.startsWith(wanted));
      if (index >= 0) {
        focus.seen = index + 1;
        return true;
      }
      if (Date.now() < nextLook) return false;
      nextLook = Date.now() + 2000;
      if (!run(process.env.QUENDLE_ATSPI_FOCUS, ['--now']).split('\n').some((line) => line.startsWith(wanted))) return false;
      focus.seen = focus.lines.length;
      return true;
    }, timeoutMs);
  } catch (e) {
    e.message += ` (focus went to: ${focus.lines.slice(focus.seen).join('; ')})`;
    throw e;
  }
}

// Forgets the focus changes seen so far: the next wait is for a later one.
function skipFocusSoFar() {
  focus.seen = focus.lines.length;
}

// The web processes a process started, as pids.
function webProcessesOf(pid) {
  return fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name)).filter((name) => {
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8').trim();
      const [, comm, rest] = stat.match(/^\d+ \((.*)\) (.*)$/);
      return comm.startsWith('WebKitWebProces') && rest.split(' ')[1] === String(pid);
    } catch {
      return false;
    }
  });
}

// Waits until a lock has restarted the page: a web process other than
// `before` runs, and the fresh page's focus is what a later wait sees.
async function freshPage(app, before) {
  const after = await waitFor('a fresh web process', () => webProcessesOf(app.child.pid).find((pid) => pid !== before), 20000);
  skipFocusSoFar();
  return after;
}

// A copy of a page folder (or, without one, of an empty page) with one more
// script of the caller's, loaded last. The caller removes the folder.
function pageWithScript(source, script) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-page-'));
  if (source) fs.cpSync(source, root, { recursive: true });
  else fs.writeFileSync(path.join(root, 'index.html'), '<!doctype html><html><head><meta charset="utf-8"></head><body></body></html>');
  fs.writeFileSync(path.join(root, 'added.js'), script);
  const index = path.join(root, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<script src="added.js"></script>\n</body>'));
  return root;
}

// Waits until a page of the tests reports a line that starts with `prefix`
// on the clipboard; returns the rest of that line.
async function report(prefix, timeoutMs) {
  const line = await waitFor(`the page to report "${prefix}"`, () =>
    clipboard().split('\n').find((l) => l.startsWith(prefix)) ?? '', timeoutMs);
  return line.slice(prefix.length);
}

module.exports = {
  App, clipboard, primary, run, setClipboard, focusOn, freshPage, pageWithScript, report, sleep, waitFor, watchFocus,
  webProcessesOf, xdotool,
};
