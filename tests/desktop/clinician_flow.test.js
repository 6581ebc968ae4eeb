'use strict';
// A clinician's session with the bundled page in the real app, by keyboard
// only: set a passphrase, compose from a quote, copy the note through the
// shell, lock from the menu, unlock, and find the draft as it was.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { App, clipboard, focusOn, freshPage, setClipboard, sleep, waitFor, watchFocus, webProcessesOf, xdotool } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');
const passphrase = 'lantern orchard 42';
const quote = 'I have not slept properly in weeks and work is overwhelming';

function type(text) {
  xdotool('type', '--delay', '5', '--clearmodifiers', text);
}

function keys(combination) {
  xdotool('key', '--clearmodifiers', combination);
}

async function copiedNote(timeoutMs = 15000) {
  setClipboard('-');
  keys('ctrl+e');
  return waitFor('the note on the clipboard', () => (clipboard().includes(quote) ? clipboard() : ''), timeoutMs);
}

// The compose shortcut is the shell's and reaches the page at once, while the
// last typed keys may still be on their way through the web process; on a
// busy machine the note then holds only part of the quote. Compose again
// until it holds all of it.
async function composedNote() {
  for (let attempt = 1; ; attempt += 1) {
    keys('ctrl+Return');
    try {
      return await copiedNote(5000);
    } catch (e) {
      if (attempt === 5) throw e;
    }
  }
}

test('set a passphrase, compose, copy, lock and unlock without losing the draft', async (t) => {
  await watchFocus();
  const app = new App({ webRoot: web }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  await app.focus(await app.window('Quendle Redidu'));

  await focusOn('password text', 'Passphrase (at least');
  type(passphrase);
  keys('Tab');
  await focusOn('password text', 'Passphrase again');
  type(passphrase);
  keys('Return');
  await focusOn('push button', 'I have written it down');
  keys('Return');
  await focusOn('entry', "Client's quote");
  type(quote);
  const note = await composedNote();
  assert.match(note, /not slept properly/);

  const [before] = webProcessesOf(app.child.pid);
  keys('ctrl+l');
  // The sealed page's process is replaced; the fresh page asks for the
  // passphrase.
  await freshPage(app, before);
  await focusOn('password text', 'Passphrase');
  type(passphrase);
  keys('Return');
  await focusOn('entry', "Client's quote");
  assert.equal(await copiedNote(), note, 'the draft came back as it was');
});
