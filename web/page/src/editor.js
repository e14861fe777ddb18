// The rule editor: CodeMirror with the rule format's highlighting, lint
// marks from tavri-lint (through a callback that the page supplies), and a
// mark on the rule that the current step applied.
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import {
  EditorView,
  Decoration,
  keymap,
  lineNumbers,
  highlightActiveLine,
  drawSelection,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { linter, lintGutter } from '@codemirror/lint';
import { rulesLanguage, rulesHighlight } from './rulesyntax.js';

const setStepped = StateEffect.define();
// Asks for the checks again with the text unchanged (the switches changed).
const recheckEffect = StateEffect.define();

const steppedLine = Decoration.line({ class: 'cm-stepped' });

// The editor's look, in the page's custom properties (they reach into the
// shadow root), so that it follows the page's schemes and type sizes.
const pageTheme = EditorView.theme({
  '&': { height: '100%', backgroundColor: 'var(--surface)', color: 'var(--text)', fontSize: '1em' },
  '.cm-scroller': { fontFamily: 'var(--mono)', lineHeight: 'var(--line)' },
  '.cm-gutters': {
    backgroundColor: 'var(--surface-2)',
    color: 'var(--text-muted)',
    borderRight: '1px solid var(--border)',
  },
  '.cm-activeLine, .cm-activeLineGutter': { backgroundColor: 'var(--active-line)' },
  '.cm-content': { caretColor: 'var(--text)' },
  '.cm-cursor, .cm-dropCursor': { borderLeftColor: 'var(--text)' },
  '&.cm-focused > .cm-scroller > .cm-selectionLayer .cm-selectionBackground, .cm-selectionBackground': {
    backgroundColor: 'var(--selection)',
  },
  '.cm-stepped': { backgroundColor: 'var(--stepped)' },
  '.cm-tooltip': {
    backgroundColor: 'var(--surface)',
    color: 'var(--text)',
    border: '1px solid var(--border-strong)',
  },
  '.cm-diagnostic-error': { borderLeftColor: 'var(--error)' },
  '.cm-diagnostic-warning': { borderLeftColor: 'var(--warn)' },
});

const steppedField = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) {
      if (e.is(setStepped)) {
        if (e.value === null || e.value > tr.state.doc.lines) return Decoration.none;
        return Decoration.set([steppedLine.range(tr.state.doc.line(e.value).from)]);
      }
    }
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The offset in the document of a line and a column in characters (both
// from 1; a character outside the basic plane is one).
export function offsetOf(doc, line, column) {
  if (line > doc.lines) return doc.length;
  const l = doc.line(Math.max(1, line));
  let i = 0;
  for (let n = 1; n < column && i < l.length; n++) {
    i += l.text.codePointAt(i) >= 0x10000 ? 2 : 1;
  }
  return l.from + i;
}

// The editor lives in a shadow root of host, where CodeMirror puts its
// styles into a constructed style sheet (the page's policy allows no
// <style> element). check(text) returns a promise of diagnostics { line,
// charColumn, severity, text }; onChange(text) is called with every change
// of the text.
export function makeEditor(host, { check, onChange, label }) {
  const root = host.shadowRoot ?? host.attachShadow({ mode: 'open' });
  root.replaceChildren();
  const view = new EditorView({
    parent: root,
    root,
    state: EditorState.create({
      doc: '',
      extensions: [
        lineNumbers(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        EditorView.lineWrapping,
        pageTheme,
        rulesLanguage,
        rulesHighlight,
        steppedField,
        lintGutter(),
        linter(
          async (v) => {
            const doc = v.state.doc;
            const list = await check(doc.toString());
            return list.map((d) => {
              const from = offsetOf(doc, d.line, d.charColumn);
              return { from, to: Math.min(doc.length, from + 1), severity: d.severity, message: d.text };
            });
          },
          {
            delay: 250,
            needsRefresh: (u) => u.transactions.some((tr) => tr.effects.some((e) => e.is(recheckEffect))),
          },
        ),
        keymap.of([...defaultKeymap, ...historyKeymap]),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) onChange(u.state.doc.toString());
        }),
        EditorView.contentAttributes.of({ 'aria-label': label, spellcheck: 'false' }),
      ],
    }),
  });
  return {
    view,
    setText(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    jumpTo(line, column) {
      const at = offsetOf(view.state.doc, line, column);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    },
    recheck() {
      view.dispatch({ effects: recheckEffect.of(null) });
    },
    markLine(line) {
      const effects = [setStepped.of(line)];
      if (line !== null && line <= view.state.doc.lines) {
        effects.push(EditorView.scrollIntoView(view.state.doc.line(line).from, { y: 'nearest' }));
      }
      view.dispatch({ effects });
    },
    // the page's type size changed: lines and gutter measured again
    remeasure() {
      view.requestMeasure();
    },
    destroy() {
      view.destroy();
    },
  };
}
