'use strict';
// The bundled page in the real app keeps every word: compose, edit, compose
// again, Undo, save as a new note, compose another client's quote, save,
// open each note and find both intact, also after a lock. Then the layout at
// half a screen: quote and note side by side, the header in view.
// Screenshots go to $QUENDLE_SCREENSHOTS when it names a folder.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { App, freshPage, pageWithScript, report, sleep, webProcessesOf, xdotool } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');
// Under Xvfb, WebKit's compositing path does not always repaint the X window,
// so a screenshot could show a stale frame; the layout itself is measured in
// the page either way.
process.env.WEBKIT_DISABLE_COMPOSITING_MODE = '1';

// The page's side: it works the page's own controls and reports each stage
// on the clipboard through the shell's copy message. The composes go through
// the app's Control+Return, pressed by the test.
const driver = `'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const say = (line) => window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: line });
  // A wait that never ends reports where the flow stopped.
  const until = async (probe, what) => {
    const end = Date.now() + (what === 'native' || what === 'first compose' ? 60000 : 15000);
    while (!probe()) {
      if (Date.now() > end) {
        say('flow:' + JSON.stringify({ stuck: what, status: $('status').textContent }));
        throw new Error(what);
      }
      await new Promise((r) => setTimeout(r, 20));
    }
  };
  const type = (id, text) => { $(id).value = text; $(id).dispatchEvent(new Event('input', { bubbles: true })); };
  const EDIT = 'Clinician wrote this by hand.';
  const notes = () => Array.from($('notes-list').children);
  const open = (i) => notes()[i].querySelector('button').click();
  const layout = () => {
    const box = (el) => { const r = el.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
    const quote = box($('quote'));
    const note = box(document.querySelector('.pane.note'));
    const buttons = Array.from(document.querySelectorAll('#workspace button, .bar button'))
      .filter((b) => b.offsetParent !== null)
      .filter((b) => b.getBoundingClientRect().height > 2.2 * parseFloat(getComputedStyle(b).fontSize) + 16)
      .map((b) => b.textContent.trim());
    const titles = Array.from(document.querySelectorAll('.note-title')).filter((t) => t.getBoundingClientRect().height > 1.6 * parseFloat(getComputedStyle(t).fontSize) * 1.5).map((t) => t.textContent);
    const select = getComputedStyle($('format'));
    window.scrollTo(0, document.documentElement.scrollHeight);
    const headerTop = document.querySelector('.bar').getBoundingClientRect().top;
    const lockVisible = $('lock-now').getBoundingClientRect().bottom <= innerHeight;
    window.scrollTo(0, 0);
    return { width: innerWidth, height: innerHeight, quote, note, wrapped: buttons.concat(titles), headerTop, lockVisible,
      selectLooksLikeInput: select.appearance === 'none' || select.webkitAppearance === 'none', selectBackground: select.backgroundColor };
  };
  window.addEventListener('load', () => flow().catch((e) => say('flow:' + JSON.stringify({ failed: String(e), status: $('status').textContent }))));
  async function flow() {
    await until(() => window.QUENDLE_NATIVE === true, 'native');
    type('setup-pass', 'lantern orchard 42');
    type('setup-pass2', 'lantern orchard 42');
    $('setup-submit').click();
    await until(() => !$('gate-recovery').hidden, 'setup');
    $('recovery-done').click();
    type('quote', 'I have not slept properly in weeks and work is overwhelming.');
    $('client-label').value = 'A.B.';
    $('date').value = '2026-12-12';
    say('stage:compose-first');
    await until(() => $('section-0'), 'first compose');
    type('section-0', EDIT);
    say('stage:compose-again');
    await until(() => $('section-0').value !== EDIT, 'second compose');
    const undoOffered = !$('undo').hidden;
    $('undo').click();
    const editBack = $('section-0').value === EDIT;
    $('save').click();
    await until(() => notes().length === 1, 'first save');
    type('quote', 'My sister moved out and the house feels empty.');
    $('client-label').value = 'C.D.';
    $('compose').click();
    const saveLabel = $('save').textContent;
    $('save').click();
    await until(() => notes().length === 2, 'second save');
    const second = { quote: $('quote').value, text: $('section-0').value };
    open(1);
    const first = { quote: $('quote').value, edited: $('section-0').value === EDIT, current: notes()[1].getAttribute('aria-current') };
    open(0);
    const reopened = { quote: $('quote').value, text: $('section-0').value };
    const meta = notes().map((li) => li.querySelector('.note-meta').textContent);
    // Each later report waits for a resize by the test, so none hides this one.
    let last = '';
    window.addEventListener('resize', () => {
      clearTimeout(window.layoutTimer);
      window.layoutTimer = setTimeout(() => {
        const l = layout();
        const line = 'layout:' + l.width + 'x' + l.height + ':' + JSON.stringify(l);
        if (line !== last) say((last = line));
      }, 400);
    });
    say('flow:' + JSON.stringify({ undoOffered, editBack, saveLabel, first, second, reopened, meta }));
  }
})();
`;

function screenshot(app, window, name) {
  const dir = process.env.QUENDLE_SCREENSHOTS;
  if (!dir) return;
  execFileSync('scrot', ['-o', '-u', path.join(dir, name)], { timeout: 10000 });
}

test('compose, edit, compose again, undo, save two notes and find both intact; the layout holds at half a screen', async (t) => {
  const root = pageWithScript(web, driver);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const app = new App({ webRoot: root }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const window = await app.window('Quendle Redidu');
  await app.focus(window);

  await report('stage:compose-first', 30000);
  xdotool('key', '--clearmodifiers', 'ctrl+Return');
  await report('stage:compose-again');
  xdotool('key', '--clearmodifiers', 'ctrl+Return');
  const flow = JSON.parse(await report('flow:', 30000));
  assert.equal(flow.undoOffered, true, 'Undo offered after composing over an edit');
  assert.equal(flow.editBack, true, 'Undo brought the edit back');
  assert.equal(flow.saveLabel, 'Save as new note', 'a new quote composes a new note');
  assert.equal(flow.first.quote, 'I have not slept properly in weeks and work is overwhelming.');
  assert.equal(flow.first.edited, true, 'the first note kept its edit');
  assert.equal(flow.first.current, 'true', 'the open note is marked');
  assert.deepEqual(flow.reopened, flow.second, 'the second note is intact');
  assert.deepEqual(flow.meta.map((m) => m.replace(/\s/g, ' ')), ['Client C.D. \u00B7 SOAP \u00B7 2026-12-12', 'Client A.B. \u00B7 SOAP \u00B7 2026-12-12']);

  for (const [width, height] of [[960, 840], [900, 620]]) {
    xdotool('windowsize', window.id, String(width), String(height));
    // The menu bar takes its share of the height from the page.
    const l = JSON.parse((await report(`layout:${width}x`, 20000)).replace(/^\d+:/, ""));
    assert.ok(l.note.left >= l.quote.right, `${width}x${height}: the note is beside the quote`);
    assert.ok(l.note.top < l.quote.bottom && l.note.top < height / 4, `${width}x${height}: the note starts at the top, ${l.note.top}px down`);
    assert.equal(l.headerTop, 0, `${width}x${height}: the header stays in view`);
    assert.equal(l.lockVisible, true);
    assert.deepEqual(l.wrapped, [], `${width}x${height}: nothing wraps mid-word`);
    assert.equal(l.selectLooksLikeInput, true);
    await sleep(300);
    screenshot(app, window, `page-${width}x${height}.png`);
  }
});

// The page's side of the lock test: it sets up, then watches whether the
// workspace ever shows while the test unlocks and presses Control+L.
const watcher = `'use strict';
(() => {
  const $ = (id) => document.getElementById(id);
  const say = (line) => window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: line });
  const until = async (probe) => { while (!probe()) await new Promise((r) => setTimeout(r, 10)); };
  // A passphrase key takes a second here, as on a slow office machine, so
  // the test's lock surely comes while one is being derived.
  const derive = SubtleCrypto.prototype.deriveKey;
  SubtleCrypto.prototype.deriveKey = function (algorithm, ...rest) {
    const call = () => derive.call(this, algorithm, ...rest);
    return algorithm && algorithm.name === 'PBKDF2' ? new Promise((r) => setTimeout(r, 1000)).then(call) : call();
  };
  window.addEventListener('load', async () => {
    await until(() => window.QUENDLE_NATIVE === true);
    await until(() => !$('gate-setup').hidden || !$('gate-lock').hidden);
    if ($('gate-lock').hidden) {
      $('setup-pass').value = 'lantern orchard 42';
      $('setup-pass2').value = 'lantern orchard 42';
      $('setup-submit').click();
      await until(() => !$('gate-recovery').hidden);
      $('recovery-done').click();
      $('quote').value = 'Sealed before the test.';
      // The lock seals the draft, and the shell then replaces this page with
      // a fresh one, which comes back locked and carries on below.
      say('stage:ready');
      return;
    }
    let unlockedAt = 0;
    let startedAt = 0;
    $('unlock-form').addEventListener('submit', () => { startedAt = performance.now(); });
    new MutationObserver(() => { if (!$('workspace').hidden && !unlockedAt) unlockedAt = performance.now(); })
      .observe($('workspace'), { attributes: true });
    $('unlock-secret').focus();
    say('stage:locked');
    await until(() => startedAt > 0);
    await new Promise((r) => setTimeout(r, 4000));
    const first = { everUnlocked: unlockedAt > 0, endsLocked: !$('gate-lock').hidden && $('workspace').hidden, field: $('unlock-secret').value };
    // The same unlock, left alone, to show how long the key takes to derive.
    startedAt = 0;
    $('unlock-secret').value = 'lantern orchard 42';
    $('unlock-submit').click();
    await until(() => unlockedAt > 0);
    say('result:' + JSON.stringify({ ...first, unlockMs: Math.round(unlockedAt - startedAt), quote: $('quote').value }));
  });
})();
`;

test('Control+L pressed while an unlock derives its key ends locked', async (t) => {
  const root = pageWithScript(web, watcher);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const app = new App({ webRoot: root }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const window = await app.window('Quendle Redidu');
  await app.focus(window);
  // The first Control+L locks the page; then the clinician unlocks and,
  // a moment after pressing Return, locks again.
  await report('stage:ready', 30000);
  const before = webProcessesOf(app.child.pid)[0];
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  await freshPage(app, before);
  await report('stage:locked', 30000);
  await app.focus(window);
  xdotool('type', '--delay', '5', 'lantern orchard 42');
  await sleep(300);
  xdotool('key', 'Return');
  // The typing has reached the page by now, so the Return is handled before
  // the lock, which must come while the key is being derived.
  await sleep(150);
  xdotool('key', '--clearmodifiers', 'ctrl+l');
  const result = JSON.parse(await report('result:', 30000));
  assert.ok(result.unlockMs > 150, `the key took ${result.unlockMs} ms, too quick for the lock to come during it`);
  assert.equal(result.everUnlocked, false, 'the workspace never showed');
  assert.equal(result.endsLocked, true);
  assert.equal(result.field, '');
  assert.equal(result.quote, 'Sealed before the test.');
});
