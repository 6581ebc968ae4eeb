'use strict';
// Stands in for the web application: every call the shell makes is reported
// through the shell's copy message. Each report carries all earlier ones, one
// a line, so a test that looks a little late still finds what it waits for.
const seen = [];
function copy(text) {
  seen.push(text);
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text: seen.join('\n') });
}

// Scripts a test adds report through the same channel.
window.reportToTest = copy;

window.QuendleApp = {
  composeFromQuote: (quote, format) => copy(`compose:${format}:${quote}`),
  copyAll: () => copy('copyAll'),
  pasteIntoEHR: (mode) => copy(`pasteIntoEHR:${mode}`),
  lock: (reason) => copy(`lock:${reason}`),
};

window.addEventListener('load', async () => {
  document.getElementById('compose').addEventListener('click', () => copy('compose clicked'));
  const quote = document.getElementById('quote');
  quote.addEventListener('input', () => copy(`typed:${quote.value}`));
  quote.focus();
  while (window.QUENDLE_NATIVE !== true) await new Promise((r) => setTimeout(r, 20));
  copy('ready');
});
