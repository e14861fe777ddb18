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

const rulesStyle = HighlightStyle.define([
  { tag: [tags.lineComment, tags.blockComment, tags.comment], class: 'tk-comment' },
  { tag: tags.string, class: 'tk-string' },
  { tag: tags.character, class: 'tk-code' },
  { tag: tags.number, class: 'tk-priority' },
  { tag: tags.keyword, class: 'tk-term' },
  { tag: tags.operator, class: 'tk-arrow' },
  { tag: tags.paren, class: 'tk-paren' },
  { tag: tags.invalid, class: 'tk-invalid' },
]);

export const rulesHighlight = syntaxHighlighting(rulesStyle);
