'use strict';
// Stands in for the web application: every call the shell makes is reported
// through the shell's copy message.
function copy(text) {
  window.webkit.messageHandlers.ehr.postMessage({ action: 'copy', text });
}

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
