// The rules panel: the editor (made once, on mount) and what the checks
// found, each finding a button that goes to its place.
import { useEffect, useRef } from 'preact/hooks';
import { makeEditor } from '../editor.js';
import { attachEditor, check, textChanged, jumpTo } from '../rules.js';
import { dropStepper } from '../stepping.js';
import * as store from '../store.js';

function Findings() {
  const list = store.diagnostics.value;
  return (
    <>
      <h3 id="findings-title">What the checks found</h3>
      <ul id="diagnostics" data-testid="diagnostics" class="findings" aria-labelledby="findings-title">
        {list.map((d) => (
          <li key={`${d.line}:${d.column}:${d.text}`} class={d.severity}>
            <button type="button" class="finding" onClick={() => jumpTo(d.line, d.charColumn)}>
              {d.place}: {d.severity}: {d.text}
            </button>
          </li>
        ))}
      </ul>
      {list.length === 0 && <p class="hint">Nothing: the rules read, and no warning.</p>}
    </>
  );
}

export function EditorPanel() {
  const host = useRef(null);
  const editorApi = useRef(null);
  useEffect(() => {
    const editor = makeEditor(host.current, {
      check,
      label: 'rules',
      onChange: (text) => {
        textChanged(text);
        dropStepper();
      },
    });
    attachEditor(editor);
    editorApi.current = editor;
    return () => editor.destroy();
  }, []);
  const large = store.largeText.value;
  useEffect(() => {
    editorApi.current?.remeasure();
  }, [large]);
  return (
    <section class="panel panel-rules" aria-labelledby="rules-title">
      <h2 id="rules-title">Rules</h2>
      <div id="editor" class="editor" data-testid="rules" ref={host} />
      <Findings />
    </section>
  );
}
