'use strict';
// After a lock, the page's web process holds no copy of what the clinician
// typed: once the page has sealed its draft, the shell restarts that process
// and the page comes back locked. A canary quote is looked for in the memory
// of the web process before and after the lock, and in the shell's own.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { App, focusOn, freshPage, sleep, watchFocus, webProcessesOf, xdotool } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');
const passphrase = 'lantern orchard 42';

function type(text) {
  xdotool('type', '--delay', '5', '--clearmodifiers', text);
}

function keys(combination) {
  xdotool('key', '--clearmodifiers', combination);
}

// A process's state letter, "Z" for one that ended and was not yet reaped.
function stateOf(pid) {
  try {
    return fs.readFileSync(`/proc/${pid}/stat`, 'utf8').trim().match(/\) (\S)/)[1];
  } catch {
    return 'ended';
  }
}

function scan(pid, text) {
  const out = execFileSync(process.env.QUENDLE_MEMORY_SCAN, [String(pid), text], { encoding: 'utf8', timeout: 60000 });
  const [, bytes, utf16] = out.match(/bytes (\d+) utf16 (\d+)/);
  return { bytes: Number(bytes), utf16: Number(utf16) };
}

function copiesIn(pid, text) {
  const { bytes, utf16 } = scan(pid, text);
  return bytes + utf16;
}

test('a lock leaves no copy of the quote in the web process', async (t) => {
  await watchFocus();
  // One quote comes through the shell (the inbox), one is typed into the page.
  const handed = `osprey${crypto.randomBytes(6).toString('hex')} cannot face the mornings`;
  const app = new App({ webRoot: web, inbox: JSON.stringify({ quote: handed }) }).start();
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
  // The handed quote was drafted on unlocking; the typed one replaces it.
  keys('ctrl+a');
  const canary = `kestrel${crypto.randomBytes(6).toString('hex')} wakes me at night`;
  type(canary);
  keys('ctrl+Return');
  await sleep(1000);

  const [before] = webProcessesOf(app.child.pid);
  assert.ok(before, 'a web process');
  const seenBefore = copiesIn(before, canary);
  assert.ok(seenBefore > 0, 'the scan finds the quote while the page holds it');
  assert.ok(copiesIn(before, handed) > 0, 'and the handed quote');

  keys('ctrl+l');
  const after = await freshPage(app, before);
  // The fresh page comes back locked and asks for the passphrase.
  await focusOn('password text', 'Passphrase');
  assert.equal(['ended', 'Z'].includes(stateOf(before)), true, `the old web process has ended (${stateOf(before)})`);
  assert.equal(copiesIn(after, canary), 0, 'no copy of the typed quote in the fresh web process');
  assert.equal(copiesIn(after, handed), 0, 'nor of the handed one');
  // What the shell still holds is reported: the notes say where each copy is.
  t.diagnostic(`copies in the web process before the lock: ${seenBefore}; in the shell after it: ` +
    `typed ${JSON.stringify(scan(app.child.pid, canary))}, handed ${JSON.stringify(scan(app.child.pid, handed))}`);

  // The draft was sealed before the restart: unlocking brings it back.
  type(passphrase);
  keys('Return');
  await focusOn('entry', "Client's quote");
});
