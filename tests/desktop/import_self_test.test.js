'use strict';
// "--self-test" of the real binary: the page's import tests, every profile's
// payload pasted into the practice form and read back, every payload text
// through the real X clipboard; the report, the result file and the exit.
const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { App, pageWithScript, waitFor } = require('./harness');

const web = path.join(__dirname, '..', '..', 'web');

async function selfTest(t, webRoot) {
  const app = new App({ args: ['--self-test'], webRoot }).start();
  t.after(() => app.stop());
  const exit = await waitFor('the self-test to end', () => app.exit, 120000);
  const file = path.join(app.support, 'self-test.json');
  const result = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null;
  const [head, raw] = app.stdout.split('\n--- payload json ---\n');
  return { code: exit.code, lines: head.split('\n'), raw, result };
}

// A page of the test's own; its script stands in for the page's globals.
function oddPage(t, script) {
  const root = pageWithScript(null, script);
  t.after(() => fs.rmSync(root, { recursive: true, force: true }));
  return root;
}

test('the bundled page passes: every profile and format pasted, read back and through the clipboard', async (t) => {
  const { code, lines, raw, result } = await selfTest(t, web);
  const page = JSON.parse(raw);
  assert.equal(page.ok, true, raw);
  const payloads = page.checked;
  assert.ok(payloads >= 10, `${payloads} profile and format payloads`);
  assert.deepEqual(lines, [
    'QUENDLE REDIDU IMPORT SELF-TEST',
    `payload_ok=true payload_failed=0 ehr_count=${page.ehrCount}`,
    'native_ok=true',
    ...(payloads >= 40 ? [`PASS native paste 40/${payloads}`] : []),
    ...(payloads >= 80 ? [`PASS native paste 80/${payloads}`] : []),
    `PASS native paste ${payloads}/${payloads}`,
    `PASS clipboard verified for ${payloads} EHR \u00d7 format payloads`,
  ].filter((line, i, all) => all.indexOf(line) === i));
  assert.equal(code, 0);
  assert.deepEqual(result, {
    ok: true, payload_ok: true, payload_failed: 0, ehr_count: page.ehrCount, native_ok: true, native: lines.slice(3),
  });
});

test('a page without the import globals fails both stages and exits 1', async (t) => {
  const { code, lines, raw, result } = await selfTest(t, oddPage(t, ''));
  assert.equal(lines[1], 'payload_ok=false payload_failed=0 ehr_count=0');
  assert.equal(lines[2], 'native_ok=false');
  assert.match(lines[3], /^native: could not build payloads \(.*QuendleEHRs.*\)$/);
  assert.equal(raw, 'nil\n');
  assert.equal(code, 1);
  assert.equal(result.ok, false);
});

test('a throwing page test and a summary without "failed" are reported as such', async (t) => {
  const profiles = `'use strict';
window.QuendleComposer = { compose: (o) => ({ format: o.format, quote: o.quote }) };
window.QuendleEHRs = [{ id: 'one', name: 'One', formats: ['DAP'] }, { id: 'two', name: 'Two' }];
window.QuendleEHR = {
  payload: (ehr, model) => ehr.id === 'one'
    ? { mode: 'fields', text: 'Data Plan', sections: ['Data: ' + model.quote, 'Plan: follow up'], labels: ['Data', 'Plan'] }
    : { mode: 'all', text: model.format + ' note \u00e9\u{1F600}' },
`;
  const throwing = await selfTest(t, oddPage(t, profiles + `  runImportTests() { throw new TypeError('broken tests'); },
};`));
  assert.equal(throwing.lines[1], 'payload_ok=false payload_failed=0 ehr_count=0');
  assert.deepEqual(throwing.lines.slice(2), ['native_ok=true', 'PASS native paste 2/2',
    'PASS clipboard verified for 2 EHR \u00d7 format payloads']);
  assert.match(throwing.raw, /^JS error: .*broken tests/);
  assert.equal(throwing.code, 1);

  const blank = await selfTest(t, oddPage(t, profiles.replace("'Plan: follow up'", "' \\n '") +
    `  runImportTests: () => ({ ok: true, ehrCount: 2 }),
};`));
  assert.deepEqual(blank.lines.slice(1), [
    'payload_ok=true payload_failed=-1 ehr_count=2',
    'native_ok=false',
    'FAIL One DAP got=2 want=2 preview=Data: I\'ve been waking up at 3am and I j | ',
    'PASS native paste 2/2',
    'FAIL clipboard one DAP',
  ]);
  assert.equal(blank.code, 1);
  assert.deepEqual(blank.result, {
    ok: false, payload_ok: true, payload_failed: -1, ehr_count: 2, native_ok: false, native: blank.lines.slice(3),
  });
});
