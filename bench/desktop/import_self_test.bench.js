// Times "--self-test" of the real app against the bundled page, from the
// process start to its exit, and reports it against the sum of the fixed
// waits the run is made of (0.4 s before the start, for each payload the
// paste steps of 0.02 s, the 0.08 s select-all wait, the tab waits and the
// 0.04 s settle, 0.3 s before the exit). The payloads are built here from the
// page's own scripts, as the app's payload script builds them. Runs in the
// private desktop:
//   tests/desktop/private-desktop.sh env QUENDLE_BINARY=build/src/quendle-redidu \
//     node bench/desktop/import_self_test.bench.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { performance } = require('node:perf_hooks');
const { App, waitFor } = require('../../tests/desktop/harness');

const web = path.join(__dirname, '..', '..', 'web');
const runs = 3;
const quote = "I've been waking up at 3am and I just can't get back to sleep. Work is a mess and I snapped at my kid " +
  "yesterday. I don't want to feel like this anymore, but I'm not going to hurt myself.";

// The payloads of every profile for every format it takes.
function payloads() {
  const context = vm.createContext({ crypto: globalThis.crypto, TextEncoder, TextDecoder, setTimeout, clearTimeout });
  context.globalThis = context;
  for (const f of ['composer.js', 'ehrs.js', 'payload.js']) {
    vm.runInContext(fs.readFileSync(path.join(web, f), 'utf8'), context, { filename: f });
  }
  const { QuendleEHRs, QuendleComposer, QuendleEHR } = context;
  const formatsOf = (ehr) => (Array.isArray(ehr.formats) ? ehr.formats : ['SOAP']);
  const formats = [...new Set(QuendleEHRs.flatMap(formatsOf))];
  return formats.flatMap((format) => {
    const model = QuendleComposer.compose({ quote, format, visitType: 'follow-up', setting: 'in-person',
      clientLabel: 'example', date: '2026-09-03', mse: {} });
    return QuendleEHRs.filter((ehr) => formatsOf(ehr).includes(format)).map((ehr) => QuendleEHR.payload(ehr, model, 'auto'));
  });
}

function fixedWaits() {
  const paste = 0.02 + 0.08;
  const tab = 0.02 + 0.12;
  let total = 0.4 + 0.3;
  for (const p of payloads()) {
    const fields = p.mode === 'fields' && p.sections && p.sections.length > 0;
    const sections = fields ? p.sections.filter((s) => s.trim() !== '').length : 1;
    total += sections * paste + (fields ? Math.max(sections - 1, 0) * tab : 0) + 0.04;
  }
  return total;
}

async function wallTime() {
  const start = performance.now();
  const app = new App({ args: ['--self-test'], webRoot: web }).start();
  const exit = await waitFor('the self-test to end', () => app.exit, 180000);
  const seconds = (performance.now() - start) / 1000;
  await app.stop();
  if (exit.code !== 0) throw new Error(`the self-test failed:\n${app.stdout}`);
  return seconds;
}

async function main() {
  const waits = fixedWaits();
  const samples = [];
  for (let i = 0; i < runs; i += 1) samples.push(await wallTime());
  samples.sort((a, b) => a - b);
  const median = samples[Math.floor(samples.length / 2)];
  console.log(`import self-test of the bundled page, median of ${runs} runs (baseline: the sum of its fixed waits)`);
  console.log(`  wall ${median.toFixed(2)} s, fixed waits ${waits.toFixed(2)} s, ratio ${(median / waits).toFixed(2)}`);
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
