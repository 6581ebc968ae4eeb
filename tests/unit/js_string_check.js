// Reads the triples printed by js_string_cases and checks, in a real
// JavaScript engine, that each literal denotes exactly its text.
'use strict';
const chunks = [];
process.stdin.on('data', (c) => chunks.push(c));
process.stdin.on('end', () => {
  const lines = Buffer.concat(chunks).toString('utf8').split('\n');
  let checked = 0;
  const failures = [];
  for (let i = 0; i + 2 < lines.length; i += 3) {
    const text = Buffer.from(lines[i], 'hex').toString('utf8');
    const literal = lines[i + 1];
    const pasteQuoted = lines[i + 2];
    const fail = (what) => failures.push(`${what}: text hex ${lines[i]}`);
    try {
      if (new Function(`return ${literal};`)() !== text) fail('jsString evaluates to another text');
      if (JSON.parse(literal) !== text) fail('jsString is not the JSON string of the text');
      if (/[\u0000-\u001f]/.test(literal)) fail('jsString leaves a raw control character');
      if (literal.replace(/\\u[0-9a-f]{4}|\\./gi, '').includes('/')) fail('jsString leaves a solidus unescaped');
    } catch (e) {
      fail(`jsString does not evaluate (${e.name})`);
    }
    try {
      const expected = text.replace(/[\r\n]/g, ' ');
      if (new Function(`return ${pasteQuoted};`)() !== expected) fail('paste-result quoting evaluates to another text');
    } catch (e) {
      fail(`paste-result quoting does not evaluate (${e.name})`);
    }
    checked++;
  }
  if (checked < 4000) failures.push(`only ${checked} cases arrived`);
  for (const f of failures.slice(0, 20)) console.error(f);
  console.log(`${checked} texts checked, ${failures.length} failures`);
  process.exit(failures.length ? 1 : 0);
});
