// The tokenizer of the rule format, for CodeMirror's stream languages: it
// reads a line through the stream's eatSpace, peek, next, match, skipToEnd
// and eol, and names each token by a highlighting tag: lineComment,
// blockComment, comment (a disabled rule), string, character (#N), number
// (pN), keyword ($), operator (=>), paren, invalid, or null for blanks.
// It follows the TextMate and Vim grammars in editors/.

// Where the text is: between rules, in a disabled rule, in the header of a
// rule, in its left side, in its right side. A block comment and a quoted
// string remember where they return to.
const BETWEEN = 0;
const DISABLED = 1;
const HEADER = 2;
const LEFT = 3;
const RIGHT = 4;

export function startState() {
  return { where: BETWEEN, block: false, quoted: false };
}

export function copyState(s) {
  return { where: s.where, block: s.block, quoted: s.quoted };
}

// A comment where one may stand: -- to the end of the line, or -/ opening
// a block comment. A - that opens neither is invalid.
function comment(stream, state) {
  if (stream.match('--')) {
    stream.skipToEnd();
    return 'lineComment';
  }
  if (stream.match('-/')) {
    state.block = true;
    return blockComment(stream, state);
  }
  stream.next();
  return 'invalid';
}

function blockComment(stream, state) {
  while (!stream.eol()) {
    if (stream.match('/-')) {
      state.block = false;
      return 'blockComment';
    }
    stream.next();
  }
  return 'blockComment';
}

function quoted(stream, state, style) {
  while (!stream.eol()) {
    if (stream.next() === '"') {
      state.quoted = false;
      return style;
    }
  }
  return style;
}

export function token(stream, state) {
  if (state.block) return blockComment(stream, state);
  if (state.quoted) return quoted(stream, state, state.where === DISABLED ? 'comment' : 'string');
  if (state.where === DISABLED) {
    const d = stream.next();
    if (d === '"') state.quoted = true;
    else if (d === ')') state.where = BETWEEN;
    return 'comment';
  }
  if (stream.eatSpace()) return null;
  const c = stream.peek();
  switch (state.where) {
    case BETWEEN:
      if (c === '-') return comment(stream, state);
      stream.next();
      if (c === '(') {
        state.where = HEADER;
        return 'paren';
      }
      if (c === '[') {
        state.where = DISABLED;
        return 'comment';
      }
      return 'invalid';
    case HEADER:
      if (c === '-') return comment(stream, state);
      if (c === '"' || c === '#') {
        state.where = LEFT;
        return token(stream, state);
      }
      if (stream.match(/^p\d+/)) return 'number';
      stream.next();
      if (c === '$') return 'keyword';
      return 'invalid';
    default: // a side
      if (c === '-') return comment(stream, state);
      if (c === '"') {
        stream.next();
        state.quoted = true;
        return quoted(stream, state, 'string');
      }
      if (stream.match(/^#\d+/)) return 'character';
      if (state.where === LEFT && stream.match('=>')) {
        state.where = RIGHT;
        return 'operator';
      }
      stream.next();
      if (c === ')' && state.where === RIGHT) {
        state.where = BETWEEN;
        return 'paren';
      }
      return 'invalid';
  }
}
