'use strict';
// The quick note dialog, driven from the keyboard: the quote pasted or typed
// into its field reaches the page trimmed, in the format of the button that
// closed it.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { App, report, setClipboard, sleep, clipboard, xdotool } = require('./harness');

test('Control+N asks for a quote; DAP hands it to the page trimmed, Cancel and short quotes do nothing', async (t) => {
  const app = new App({ page: 'keys' }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const main = await app.window('Quendle Redidu');
  await report('ready');

  const quickNote = async (keys) => {
    await app.focus(main);
    xdotool('key', '--clearmodifiers', 'ctrl+n');
    const dialog = await app.alert();
    await app.focus(dialog);
    await sleep(200);
    xdotool('key', '--clearmodifiers', ...keys);
  };

  // Pasted as a clinician would, with blank lines around it. (Reports are
  // one a line, so inner line breaks are left to the unit tests.)
  setClipboard('\n  I keep waking at 3am, "every night"  \n\n');
  await quickNote(['ctrl+v', 'ctrl+Tab', 'Right', 'space']);
  assert.equal(await report('compose:DAP:', 5000), 'I keep waking at 3am, "every night"');

  await quickNote(['a', 'b', 'c', 'ctrl+Tab', 'space']);
  await quickNote(['a', 'b', 'c', 'd', 'ctrl+Tab', 'Right', 'Right', 'space']);
  await quickNote(['a', 'b', 'c', 'd', 'e', 'ctrl+Tab', 'space']);
  assert.equal(await report('compose:SOAP:', 5000), 'abcde');
  assert.equal(clipboard().split('\n').filter((l) => l.startsWith('compose:')).length, 2, 'short and cancelled quotes compose nothing');
});
