'use strict';
// The practice chart opened from the page in the real app: its window, and
// its fields as assistive technologies and the Tab key reach them.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { App, focusOn, pageWithScript, waitFor, watchFocus, xdotool } = require('./harness');

const title = 'Chartwell \u2014 practice form';

test('"openLab" opens the practice form with its first field focused, and Tab moves to the next field', async (t) => {
  await watchFocus();
  const root = pageWithScript(null, `'use strict';
window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  window.webkit.messageHandlers.ehr.postMessage({ action: 'openLab', ehr: 'Chartwell', labels: ['Subjective', 'Plan'] });
});
`);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  const app = new App({ webRoot: root }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const form = await app.window(title);
  assert.deepEqual([form.width, form.height], [620, 380]);
  await focusOn('text', 'Subjective');
  xdotool('type', '--delay', '5', 'practice words');
  xdotool('key', 'Tab');
  await focusOn('text', 'Plan');

  // Closing the form only hides it; the application and its page go on.
  xdotool('key', 'alt+F4');
  await waitFor('the form to close', () => !app.windows().some((w) => w.name === title), 5000);
  assert.equal(app.exit, null);
  assert.ok(app.windows().some((w) => w.name === 'Quendle Redidu'));
});
