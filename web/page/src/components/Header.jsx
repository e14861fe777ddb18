// The page's header: the example menu, rule files from and to disk, the
// share link, the larger text for a projector and the help.
import { useRef, useState } from 'preact/hooks';
import { openExample, openFile, shareLink, download } from '../links.js';
import { ruleBytes } from '../rules.js';
import * as store from '../store.js';

export function Header() {
  const fileInput = useRef(null);
  const linkBox = useRef(null);
  const [link, setLink] = useState(null);
  const name = store.exampleName.value;

  const share = async () => {
    const href = shareLink();
    setLink(href);
    history.replaceState(null, '', href);
    queueMicrotask(() => linkBox.current?.select());
    try {
      await navigator.clipboard.writeText(href);
    } catch {
      // the link stays selected in its box, for copying by hand
    }
  };

  return (
    <header class="topbar">
      <h1>tavri playground</h1>
      <div class="toolbar" role="group" aria-label="rule files">
        <label>
          Example{' '}
          <select id="examples" value={name} onChange={(e) => openExample(e.currentTarget.value)}>
            <option value="">{name === '' ? 'your own rules' : 'choose…'}</option>
            {store.examples.value.map((e) => (
              <option key={e.name} value={e.name}>
                {e.name}
              </option>
            ))}
          </select>
        </label>
        <button type="button" id="open" onClick={() => fileInput.current.click()}>
          Open rules…
        </button>
        <input
          ref={fileInput}
          id="openfile"
          type="file"
          hidden
          onChange={async (e) => {
            const file = e.currentTarget.files[0];
            if (!file) return;
            openFile(new Uint8Array(await file.arrayBuffer()));
            e.currentTarget.value = '';
          }}
        />
        <button type="button" id="save" onClick={() => download(ruleBytes(), 'rules')}>
          Save rules
        </button>
        <button type="button" id="share" onClick={share}>
          Share link
        </button>
        <input
          ref={linkBox}
          id="sharelink"
          class="sharelink"
          readonly
          aria-label="share link"
          hidden={link === null}
          value={link ?? ''}
        />
      </div>
      <div class="toolbar view" role="group" aria-label="view">
        <button
          type="button"
          id="large"
          aria-pressed={store.largeText.value ? 'true' : 'false'}
          onClick={() => (store.largeText.value = !store.largeText.value)}
        >
          Larger text
        </button>
        <button
          type="button"
          id="helpbutton"
          aria-expanded={store.helpOpen.value ? 'true' : 'false'}
          aria-controls="help"
          onClick={() => (store.helpOpen.value = !store.helpOpen.value)}
        >
          Help
        </button>
      </div>
    </header>
  );
}
