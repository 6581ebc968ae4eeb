// Times the bundled page's load inside the real app (WebKitGTK), from the
// start of the navigation to the page being interactive and fully loaded,
// against a baseline measured in the same run: an empty page loaded the same
// way. Runs in the private desktop:
//   tests/desktop/private-desktop.sh env QUENDLE_BINARY=build/src/quendle-redidu \
//     node bench/desktop/page_load.bench.js
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { App, pageWithScript, report } = require('../../tests/desktop/harness');

const web = path.join(__dirname, '..', '..', 'web');
const launches = 7;

const probe = `'use strict';
window.addEventListener('load', () => setTimeout(async () => {
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 10));
  const n = performance.getEntriesByType('navigation')[0];
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'timing:' + JSON.stringify({
    interactive: n.domInteractive, loaded: n.loadEventEnd }) });
}, 0));
`;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function measure(root) {
  const samples = [];
  for (let i = 0; i < launches; i += 1) {
    // The normal mode: a self-test run would start writing the clipboard,
    // where the timing is reported, 0.4 s after the load.
    const app = new App({ webRoot: root }).start();
    await app.acceptNotice();
    samples.push(JSON.parse(await report('timing:', 30000)));
    await app.stop();
  }
  return { interactive: median(samples.map((s) => s.interactive)), loaded: median(samples.map((s) => s.loaded)) };
}

async function main() {
  const emptyRoot = pageWithScript(null, probe);
  const pageRoot = pageWithScript(web, probe);
  try {
    const baseline = await measure(emptyRoot);
    const page = await measure(pageRoot);
    console.log(`page load inside the app, median of ${launches} launches (baseline: an empty page)`);
    for (const key of ['interactive', 'loaded']) {
      console.log(`  ${key.padEnd(12)} page ${page[key].toFixed(1)} ms, empty page ${baseline[key].toFixed(1)} ms, ` +
        `ratio ${(page[key] / baseline[key]).toFixed(2)}`);
    }
  } finally {
    fs.rmSync(emptyRoot, { recursive: true, force: true });
    fs.rmSync(pageRoot, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
