// The rule editor: CodeMirror with the rule format's highlighting, lint
// marks from tavri-lint (through a callback that the page supplies), and
// a mark on the rule that the last step applied.
import { EditorState, StateEffect, StateField } from '@codemirror/state';
import { EditorView, Decoration, keymap, lineNumbers, highlightActiveLine, drawSelection } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap } from '@codemirror/commands';
import { linter, lintGutter } from '@codemirror/lint';
import { Ruleslanguage, Ruleshighlight } from './rulesyntax.js';

const Setstepped = StateEffect.define();
// Asks for the checks again with the text unchanged (the switches changed).
const Recheckeffect = StateEffect.define();

const Steppedline = Decoration.line({ class: 'cm-stepped' });

const Steppedfield = StateField.define({
  create: () => Decoration.none,
  update(marks, tr) {
    for (const e of tr.effects) {
      if (e.is(Setstepped)) {
        if (e.value === null || e.value > tr.state.doc.lines) return Decoration.none;
        return Decoration.set([Steppedline.range(tr.state.doc.line(e.value).from)]);
      }
    }
    return tr.docChanged ? Decoration.none : marks;
  },
  provide: (f) => EditorView.decorations.from(f),
});

// The character offset in the document of a line and a byte column (both
// from 1), the bytes being the document's UTF-8 form.
export function Placeof(doc, line, column) {
  if (line > doc.lines) return doc.length;
  const l = doc.line(Math.max(1, line));
  let bytes = 0;
  let i = 0;
  while (i < l.length && bytes < column - 1) {
    const cp = l.text.codePointAt(i);
    bytes += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
    i += cp >= 0x10000 ? 2 : 1;
  }
  return l.from + i;
}

// check(text) returns a promise of CodeMirror diagnostics; onchange is
// called with every change of the text.
export function Makeeditor(parent, { check, onchange, keys }) {
  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: '',
      extensions: [
        lineNumbers(),
        history(),
        drawSelection(),
        highlightActiveLine(),
        Ruleslanguage,
        Ruleshighlight,
        Steppedfield,
        lintGutter(),
        linter((v) => check(v.state.doc), {
          delay: 250,
          needsRefresh: (u) => u.transactions.some((tr) => tr.effects.some((e) => e.is(Recheckeffect))),
        }),
        keymap.of([...keys, ...defaultKeymap, ...historyKeymap]),
        EditorView.updateListener.of((u) => {
          if (u.docChanged) onchange();
        }),
        EditorView.contentAttributes.of({ 'aria-label': 'rules', spellcheck: 'false' }),
      ],
    }),
  });
  return {
    view,
    Text: () => view.state.doc.toString(),
    Settext(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
    Jumpto(line, column) {
      const at = Placeof(view.state.doc, line, column);
      view.dispatch({ selection: { anchor: at }, scrollIntoView: true });
      view.focus();
    },
    Recheck() {
      view.dispatch({ effects: Recheckeffect.of(null) });
    },
    Markline(line) {
      const effects = [Setstepped.of(line)];
      if (line !== null && line <= view.state.doc.lines) {
        effects.push(EditorView.scrollIntoView(view.state.doc.line(line).from, { y: 'nearest' }));
      }
      view.dispatch({ effects });
    },
  };
}
