'use strict';
// The clipboard self-test of the real binary against the real X clipboard.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const { App, clipboard, waitFor } = require('./harness');

const passingReport = [
  'QUENDLE CLIPBOARD SELF-TEST',
  'PASS copy verified',
  'PASS clear scheduled',
  'PASS cleared after 1 s while it still held Quendle text',
  'PASS NOT cleared after the user copied something else',
  'PASS Off: no clear scheduled',
  'PASS quit path clears when still ours',
  'PASS',
  '',
].join('\n');

for (const args of [['--clipboard-self-test'], ['--self-test', '--clipboard-self-test']]) {
  test(`${args.join(' ')} passes, shows no window and gives the user's text back`, async (t) => {
    const users = 'what the clinician had copied \u00e9\u{1F600}';
    const app = new App({ args, clipboard: users }).start();
    t.after(() => app.stop());
    let sawWindow = false;
    const exit = await waitFor('the self-test to end', () => {
      sawWindow ||= app.windows().length > 0;
      return app.exit;
    }, 20000);
    assert.equal(app.stdout, passingReport);
    assert.equal(exit.code, 0);
    assert.equal(sawWindow, false);
    // The user's text outlives the test process.
    assert.equal(clipboard(), users);
  });
}
