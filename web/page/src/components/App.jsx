// The page: the header, a note on a broken share link, and the panels in
// three columns that fold to two and one on smaller screens (the layout is
// page.css's): rules and the cases under them, run and result, steps. The
// help panel opens above them.
import { Header } from './Header.jsx';
import { EditorPanel } from './EditorPanel.jsx';
import { RunPanel } from './RunPanel.jsx';
import { ResultPanel } from './ResultPanel.jsx';
import { StepsPanel } from './StepsPanel.jsx';
import { HelpPanel } from './HelpPanel.jsx';
import { CasesPanel } from './CasesPanel.jsx';
import * as store from '../store.js';

function Notice() {
  const n = store.notice.value;
  if (!n) return null;
  return (
    <div class="notice" role="alert" data-testid="notice">
      <p>{n.text}</p>
      <button type="button" onClick={() => (store.notice.value = null)}>
        Dismiss
      </button>
    </div>
  );
}

export function App() {
  return (
    <>
      <Header />
      <Notice />
      {store.helpOpen.value && <HelpPanel />}
      <main class="layout">
        <div class="column column-rules">
          <EditorPanel />
          <CasesPanel />
        </div>
        <div class="column column-run">
          <RunPanel />
          <ResultPanel />
        </div>
        <div class="column column-steps">
          <StepsPanel />
        </div>
      </main>
      <div class="visually-hidden" aria-live="polite" data-testid="announce">
        {store.announcement.value}
      </div>
    </>
  );
}
