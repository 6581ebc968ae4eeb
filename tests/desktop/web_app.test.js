'use strict';
// The bundled web application inside the real shell: its own import tests
// run in WebKitGTK under its content security policy.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { App, pageWithScript, report } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');

test('the page runs its import tests in the app and every profile passes', async (t) => {
  // The page with one script of the test's own, which waits for the native
  // flag and reports the page's import test result.
  const root = pageWithScript(web, `'use strict';
window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  const result = window.QuendleEHR.runImportTests();
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'import:' + JSON.stringify(result) });
});
`);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));

  const app = new App({ webRoot: root }).start();
  t.after(() => app.stop());
  await app.acceptNotice();
  const result = JSON.parse(await report('import:', 20000));
  assert.equal(result.ok, true, JSON.stringify(result.failures));
  assert.equal(result.failed, 0);
  assert.ok(result.ehrCount >= 8, `${result.ehrCount} profiles`);
});
