// Highlighting of the rule format for the editor: comments (-- to the end
// of the line, -/ to /-), disabled rules ([ up to the first ) outside
// quotes), the rule's header (pN priorities, $), quoted strings, #N codes,
// the arrow and the parentheses; what cannot stand where it stands is
// marked invalid.
import { StreamLanguage, HighlightStyle, syntaxHighlighting } from '@codemirror/language';
import { tags } from '@lezer/highlight';
import { startState, copyState, token } from './ruletokens.js';

export const rulesLanguage = StreamLanguage.define({
  name: 'tavri-rules',
  startState,
  copyState,
  token,
  languageData: { commentTokens: { line: '--', block: { open: '-/', close: '/-' } } },
});

// The colours are the page's custom properties, so that they follow its
// light and dark schemes inside the editor's shadow root.
const rulesStyle = HighlightStyle.define([
  {
    tag: [tags.lineComment, tags.blockComment, tags.comment],
    color: 'var(--tk-comment)',
    fontStyle: 'italic',
  },
  { tag: tags.string, color: 'var(--tk-string)' },
  { tag: tags.character, color: 'var(--tk-code)' },
  { tag: tags.number, color: 'var(--tk-priority)' },
  { tag: tags.keyword, color: 'var(--tk-term)', fontWeight: 'bold' },
  { tag: tags.operator, color: 'var(--tk-arrow)', fontWeight: 'bold' },
  { tag: tags.paren, color: 'var(--text)', fontWeight: 'bold' },
  { tag: tags.invalid, color: '#ffffff', backgroundColor: 'var(--tk-invalid-bg)' },
]);

export const rulesHighlight = syntaxHighlighting(rulesStyle);
