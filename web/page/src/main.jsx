// The page's start: the panels mounted, the keys that work anywhere on the
// page, the larger text remembered, the cases checked as they change, the
// examples loaded and the share link (or the first example) opened.
import { render } from 'preact';
import { effect } from '@preact/signals';
import { App } from './components/App.jsx';
import { loadExamples, openExample, readHash } from './links.js';
import { runRules, stop } from './run.js';
import { checkCases, watchCases } from './cases.js';
import { stepForward, stepBack } from './stepping.js';
import { worker } from './workers.js';
import * as store from './store.js';

const LARGE_KEY = 'tavri-large-text';

function readSetting(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null; // storage refused: the setting lasts as long as the page
  }
}

function writeSetting(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // as above
  }
}

store.largeText.value = readSetting(LARGE_KEY) === 'on';
effect(() => {
  document.documentElement.dataset.text = store.largeText.value ? 'large' : 'normal';
  writeSetting(LARGE_KEY, store.largeText.value ? 'on' : 'off');
});

// Ahead of the editor (capture), whose own Alt+arrow moves would take them.
document.addEventListener(
  'keydown',
  (e) => {
    if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
      e.preventDefault();
      runRules();
      if (store.caseRows.value.length > 0) checkCases();
    } else if (e.altKey && (e.key === 'ArrowRight' || e.key === 'ArrowLeft')) {
      e.preventDefault();
      e.stopPropagation();
      if (e.key === 'ArrowRight') stepForward();
      else stepBack();
    } else if (e.key === 'Escape' && store.busy.value !== null) {
      e.preventDefault();
      stop();
    }
  },
  true,
);

worker('run');
worker('step');
watchCases();
render(<App />, document.getElementById('app'));
await loadExamples();
window.addEventListener('hashchange', readHash);
if (!readHash() && store.examples.value.length > 0) openExample(store.examples.value[0].name);
document.body.dataset.ready = 'true';
