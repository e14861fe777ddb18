// The tokenizer of the rule format, for CodeMirror's stream languages: it
// reads a line through the stream's eatSpace, peek, next, match, skipToEnd
// and eol, and names each token by a highlighting tag: lineComment,
// blockComment, comment (a disabled rule), string, character (#N), number
// (pN), keyword ($), operator (=>), paren, invalid, or null for blanks.
// It follows the TextMate and Vim grammars in editors/.

// Where the text is: between rules, in a disabled rule, in the header of a
// rule, in its left side, in its right side. A block comment and a quoted
// string remember where they return to.
const Between = 0;
const Disabled = 1;
const Header = 2;
const Left = 3;
const Right = 4;

export function Startstate() {
  return { where: Between, block: false, quoted: false };
}

export function Copystate(s) {
  return { where: s.where, block: s.block, quoted: s.quoted };
}

// A comment where one may stand: -- to the end of the line, or -/ opening
// a block comment. A - that opens neither is invalid.
function Comment(stream, state) {
  if (stream.match('--')) {
    stream.skipToEnd();
    return 'lineComment';
  }
  if (stream.match('-/')) {
    state.block = true;
    return Blockcomment(stream, state);
  }
  stream.next();
  return 'invalid';
}

function Blockcomment(stream, state) {
  while (!stream.eol()) {
    if (stream.match('/-')) {
      state.block = false;
      return 'blockComment';
    }
    stream.next();
  }
  return 'blockComment';
}

function Quoted(stream, state, style) {
  while (!stream.eol()) {
    if (stream.next() === '"') {
      state.quoted = false;
      return style;
    }
  }
  return style;
}

export function Token(stream, state) {
  if (state.block) return Blockcomment(stream, state);
  if (state.quoted) return Quoted(stream, state, state.where === Disabled ? 'comment' : 'string');
  if (state.where === Disabled) {
    const d = stream.next();
    if (d === '"') state.quoted = true;
    else if (d === ')') state.where = Between;
    return 'comment';
  }
  if (stream.eatSpace()) return null;
  const c = stream.peek();
  switch (state.where) {
    case Between:
      if (c === '-') return Comment(stream, state);
      stream.next();
      if (c === '(') {
        state.where = Header;
        return 'paren';
      }
      if (c === '[') {
        state.where = Disabled;
        return 'comment';
      }
      return 'invalid';
    case Header:
      if (c === '-') return Comment(stream, state);
      if (c === '"' || c === '#') {
        state.where = Left;
        return Token(stream, state);
      }
      if (stream.match(/^p\d+/)) return 'number';
      stream.next();
      if (c === '$') return 'keyword';
      return 'invalid';
    default:  // a side
      if (c === '-') return Comment(stream, state);
      if (c === '"') {
        stream.next();
        state.quoted = true;
        return Quoted(stream, state, 'string');
      }
      if (stream.match(/^#\d+/)) return 'character';
      if (state.where === Left && stream.match('=>')) {
        state.where = Right;
        return 'operator';
      }
      stream.next();
      if (c === ')' && state.where === Right) {
        state.where = Between;
        return 'paren';
      }
      return 'invalid';
  }
}
