// The application against the bare engine (bench/baseline/bare_webkit.cpp),
// both showing the bundled page, runs alternated in one session:
//   startup          process start to the page's native flag (the app in its
//                    self-test mode, which shows no notice);
//   accept to ready  the click on "I Understand" to the native flag (the
//                    bare engine shows a notice of its own first);
//   PSS              of the whole process tree one second after the flag;
// then the bare engine with one setting changed at a time, for what each
// setting saves. Run by bench/run, inside the private desktop.
'use strict';
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { clipboard, pageWithScript, setClipboard, sleep, waitFor, xdotool } = require('../../tests/desktop/harness');

const app = process.env.QUENDLE_BINARY;
const bare = process.env.QUENDLE_BARE_WEBKIT;
const pairs = Number(process.env.QUENDLE_BENCH_PAIRS || 9);
const web = path.join(__dirname, '..', '..', 'web');

// The page reports, through its own bridge, when the flag arrived, on the
// page's clock, which is the same wall clock as this script's.
const probe = `'use strict';
window.QuendlePlatform.on('native', (on) => {
  if (on) window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: 'flag:' + (performance.timeOrigin + performance.now()) });
});
`;

function descendants(pid) {
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      parents.set(name, fs.readFileSync(`/proc/${name}/stat`, 'utf8').trim().match(/\) \S (\d+)/)[1]);
    } catch {
      // Gone meanwhile.
    }
  }
  const tree = [String(pid)];
  for (let i = 0; i < tree.length; i += 1) {
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  }
  return tree;
}

// Proportional set size of the process and everything it started, in MiB.
function pss(pid) {
  let kib = 0;
  for (const p of descendants(pid)) {
    try {
      kib += Number(fs.readFileSync(`/proc/${p}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+)/m)[1]);
    } catch {
      // Gone meanwhile.
    }
  }
  return kib / 1024;
}

function windowsOf(pid) {
  const ids = xdotool('search', '--onlyvisible', '--pid', String(pid)).split('\n').filter(Boolean);
  return ids.map((id) => ({ id, name: xdotool('getwindowname', id) }));
}

// Starts one of the two programs; `flag()` resolves to the flag's time.
function launch(kind, root, { notice = false, settings = [] } = {}) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'quendle-bench-'));
  setClipboard('-');
  const started = Date.now();
  const child = kind === 'app'
    ? spawn(app, notice ? [] : ['--self-test'], {
      env: { ...process.env, XDG_DATA_HOME: home, QUENDLE_WEB_ROOT: root }, stdio: ['ignore', 'ignore', 'ignore'] })
    : spawn(bare, [path.join(root, 'index.html'), ...(notice ? ['--notice'] : []), ...settings],
      { stdio: ['ignore', 'pipe', 'ignore'] });
  let out = '';
  if (child.stdout) child.stdout.on('data', (d) => (out += d));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const flag = () => waitFor(`the flag of ${kind}`, () => {
    const text = kind === 'app' ? clipboard() : out;
    const match = text.match(/flag:([\d.]+)/);
    return match ? Number(match[1]) : 0;
  }, 30000);
  const stop = async () => {
    child.kill('SIGTERM');
    await exited;
    fs.rmSync(home, { recursive: true, force: true });
  };
  return { child, started, flag, stop };
}

async function startup(kind, root, settings) {
  const run = launch(kind, root, { settings });
  try {
    const flag = await run.flag();
    await sleep(1000);
    return { ms: flag - run.started, pss: pss(run.child.pid) };
  } finally {
    await run.stop();
  }
}

async function acceptToReady(kind, root) {
  const run = launch(kind, root, { notice: true });
  try {
    const notice = await waitFor('the notice', () => windowsOf(run.child.pid).find((w) => w.name === 'Quendle Redidu'));
    xdotool('windowactivate', '--sync', notice.id);
    await waitFor('the notice in front', () => xdotool('getactivewindow') === notice.id, 5000);
    // Let the engine's processes start while the notice is up, as they
    // would while a clinician reads it.
    await sleep(1500);
    const accepted = Date.now();
    xdotool('key', 'Return');
    return (await run.flag()) - accepted;
  } finally {
    await run.stop();
  }
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function row(name, appValues, bareValues, unit) {
  const f = (v) => (unit === 'MiB' ? v.toFixed(1) : v.toFixed(0));
  const range = (vs) => `${f(Math.min(...vs))}–${f(Math.max(...vs))}`;
  const ratios = appValues.map((v, i) => v / bareValues[i]);
  return `| ${name} | ${f(median(appValues))} ${unit} (${range(appValues)}) | ${f(median(bareValues))} ${unit} ` +
    `(${range(bareValues)}) | ${median(ratios).toFixed(2)} (${Math.min(...ratios).toFixed(2)}–${Math.max(...ratios).toFixed(2)}) |`;
}

async function main() {
  const root = pageWithScript(web, probe);
  try {
    const results = { appStart: [], bareStart: [], appPss: [], barePss: [], appAccept: [], bareAccept: [] };
    for (let i = 0; i < pairs; i += 1) {
      // Alternated, and each pair in turn starts with the other program.
      const order = i % 2 ? ['bare', 'app'] : ['app', 'bare'];
      for (const kind of order) {
        const s = await startup(kind, root);
        results[`${kind}Start`].push(s.ms);
        results[`${kind}Pss`].push(s.pss);
      }
      for (const kind of order) results[`${kind}Accept`].push(await acceptToReady(kind, root));
    }
    const variants = [['--cache-model', 'cache model "document viewer"'], ['--no-page-cache', 'no back-forward cache'],
      ['--no-acceleration', 'hardware acceleration never'], ['--no-dmabuf', 'no DMA-BUF renderer']];
    const variantRows = [];
    for (const [flag, name] of variants) {
      const withIt = [];
      const without = [];
      for (let i = 0; i < Math.max(3, Math.ceil(pairs / 3)); i += 1) {
        withIt.push((await startup('bare', root, [flag])).pss);
        without.push((await startup('bare', root, [])).pss);
      }
      variantRows.push(`| ${name} | ${median(withIt).toFixed(1)} MiB | ${median(without).toFixed(1)} MiB | ` +
        `${median(withIt.map((v, i) => v / without[i])).toFixed(2)} |`);
    }
    console.log(`Application against the bare engine, ${pairs} pairs alternated, medians (ranges); ratio = app / bare, per pair:\n`);
    console.log('| measure | app | bare engine | ratio |');
    console.log('|---|---|---|---|');
    console.log(row('startup: process start to native flag', results.appStart, results.bareStart, 'ms'));
    console.log(row('accept to ready: "I Understand" to native flag', results.appAccept, results.bareAccept, 'ms'));
    console.log(row('PSS of all processes, 1 s after the flag', results.appPss, results.barePss, 'MiB'));
    console.log('\nOne engine setting at a time, PSS of the bare engine with it and without it:\n');
    console.log('| setting | with | without | ratio |');
    console.log('|---|---|---|---|');
    for (const line of variantRows) console.log(line);
  } finally {
    fs.rmSync(root, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e.message);
  process.exit(1);
});
