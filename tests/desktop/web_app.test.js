'use strict';
// The bundled web application inside the real shell: its own import tests
// run in WebKitGTK under its content security policy.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { App, report } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');

test('the page runs its import tests in the app and every profile passes', async (t) => {
  // A copy of the page with one script of the test's own, which waits for the
  // native flag and reports the page's import test result.
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-web-'));
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  fs.cpSync(web, root, { recursive: true });
  fs.writeFileSync(path.join(root, 'import-probe.js'), `'use strict';
window.addEventListener('load', async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  const result = window.QuendleEHR.runImportTests();
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'import:' + JSON.stringify(result) });
});
`);
  const index = path.join(root, 'index.html');
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('</body>', '<script src="import-probe.js"></script>\n</body>'));

  const app = new App({ args: ['--self-test'], webRoot: root }).start();
  t.after(() => app.stop());
  const result = JSON.parse(await report('import:', 20000));
  assert.equal(result.ok, true, JSON.stringify(result.failures));
  assert.equal(result.failed, 0);
  assert.ok(result.ehrCount >= 8, `${result.ehrCount} profiles`);
});
