// Bytes as the page shows and takes them: words in tavri's #N notation
// (UTF-8 shown as letters, or every byte outside printable ASCII as a
// code), rule sides written back in the rule format, JSON strings whose
// characters are bytes, UTF-8 text, base64url for share links, and places
// in a rule file counted in bytes and in characters.

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { fatal: false });

export function utf8Bytes(text) {
  return encoder.encode(text);
}

export function utf8Text(bytes) {
  return decoder.decode(bytes);
}

// A JSON string of tavri-trace or tavri-lint: each character is the byte of
// the same number.
export function jsonBytes(text) {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 255;
  return out;
}

function isDigit(b) {
  return b >= 48 && b <= 57;
}

// The length (2 to 4) of the valid UTF-8 sequence at bytes[i] that ends
// before `to`, or 0: no overlong form, no surrogate, nothing past U+10FFFF.
export function utf8Length(bytes, i, to = bytes.length) {
  const b = bytes[i];
  let n;
  let low = 0x80;
  let high = 0xbf;
  if (b >= 0xc2 && b <= 0xdf) n = 2;
  else if (b >= 0xe0 && b <= 0xef) {
    n = 3;
    if (b === 0xe0) low = 0xa0;
    if (b === 0xed) high = 0x9f;
  } else if (b >= 0xf0 && b <= 0xf4) {
    n = 4;
    if (b === 0xf0) low = 0x90;
    if (b === 0xf4) high = 0x8f;
  } else return 0;
  if (i + n > to) return 0;
  if (bytes[i + 1] < low || bytes[i + 1] > high) return 0;
  for (let k = 2; k < n; k++) if (bytes[i + k] < 0x80 || bytes[i + k] > 0xbf) return 0;
  return n;
}

// The word as tavri-trace writes it: printable ASCII stands for itself but
// for #, [ and ]; with utf8, a valid UTF-8 sequence stands for its letter;
// every other byte is #N, and a digit right after a code is a code too, so
// that the text reads back as the same bytes. A sequence cut by `from` or
// `to` is shown as codes.
export function wordText(bytes, { utf8 = true, from = 0, to = bytes.length } = {}) {
  let out = '';
  let afterCode = false;
  for (let i = from; i < to;) {
    const b = bytes[i];
    if (b >= 32 && b <= 126 && b !== 35 && b !== 91 && b !== 93 && !(afterCode && isDigit(b))) {
      out += String.fromCharCode(b);
      afterCode = false;
      i++;
      continue;
    }
    const n = utf8 && b >= 0x80 ? utf8Length(bytes, i, to) : 0;
    if (n > 0) {
      out += decoder.decode(bytes.subarray(i, i + n));
      afterCode = false;
      i += n;
    } else {
      out += '#' + b;
      afterCode = true;
      i++;
    }
  }
  return out;
}

// The bytes of a word typed in that notation: #N (N from 0 to 255, all its
// digits) is the byte N; a # without digits, [ and ] stand for themselves;
// any other character is its UTF-8 bytes. Returns { bytes } or { error }.
export function parseWord(text) {
  const out = [];
  for (let i = 0; i < text.length;) {
    const c = text.charCodeAt(i);
    if (c === 35 && i + 1 < text.length && isDigit(text.charCodeAt(i + 1))) {
      let j = i + 1;
      let value = 0;
      while (j < text.length && isDigit(text.charCodeAt(j))) {
        value = value * 10 + (text.charCodeAt(j) - 48);
        if (value > 255) {
          return {
            error: `#${text.slice(i + 1, j + 1)}… at character ${i + 1} is no byte: a code is #0 to #255`,
          };
        }
        j++;
      }
      out.push(value);
      i = j;
    } else if (c < 128) {
      out.push(c);
      i++;
    } else {
      const s = String.fromCodePoint(text.codePointAt(i));
      for (const b of encoder.encode(s)) out.push(b);
      i += s.length;
    }
  }
  return { bytes: Uint8Array.from(out) };
}

// One side of a rule as tavri-trace writes it back: runs of printable
// ASCII but " (and, with utf8, valid UTF-8 letters) in double quotes, #N
// for every other byte, "" for the empty side.
export function sideText(bytes, utf8 = true) {
  let out = '';
  let run = '';
  for (let i = 0; i < bytes.length;) {
    const b = bytes[i];
    const n = utf8 && b >= 0x80 ? utf8Length(bytes, i) : 0;
    if (b >= 32 && b <= 126 && b !== 34) {
      run += String.fromCharCode(b);
      i++;
    } else if (n > 0) {
      run += decoder.decode(bytes.subarray(i, i + n));
      i += n;
    } else {
      if (run) out += `"${run}"`;
      run = '';
      out += '#' + b;
      i++;
    }
  }
  if (run || out === '') out += `"${run}"`;
  return out;
}

// A rule written back: p2 $ "ba" => "ab".
export function ruleText(rule, utf8 = true) {
  const left = rule.left instanceof Uint8Array ? rule.left : jsonBytes(rule.left);
  const right = rule.right instanceof Uint8Array ? rule.right : jsonBytes(rule.right);
  return `p${rule.priority}${rule.terminating ? ' $' : ''} ${sideText(left, utf8)} => ${sideText(right, utf8)}`;
}

// base64url without padding, of any bytes.
export function base64url(bytes) {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of base64url text (padding allowed); throws a RangeError that
// says what is wrong with text that is none.
export function unbase64url(text) {
  const bare = text.replace(/=+$/, '');
  const bad = bare.search(/[^A-Za-z0-9_-]/);
  if (bad >= 0) {
    throw new RangeError(`the character ${JSON.stringify(bare[bad])} cannot stand in it`);
  }
  if (bare.length % 4 === 1) throw new RangeError('it is cut short (its length does not make whole bytes)');
  const bin = atob(bare.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (bare.length % 4)) % 4));
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

// Where each line of a rule file starts, from 0: LF, CR LF and a lone CR
// each end a line, as tavri-lint counts them.
function lineStart(bytes, line) {
  let at = 1;
  let start = 0;
  for (let i = 0; i < bytes.length && at < line; i++) {
    const b = bytes[i];
    if (b === 10 || (b === 13 && bytes[i + 1] !== 10)) {
      at++;
      start = i + 1;
    }
  }
  return start;
}

// Line and column (both from 1, in bytes) of a 0-based byte position.
export function lineColumn(bytes, pos) {
  let line = 1;
  let start = 0;
  for (let i = 0; i < pos && i < bytes.length; i++) {
    const b = bytes[i];
    if (b === 10 || (b === 13 && bytes[i + 1] !== 10)) {
      line++;
      start = i + 1;
    }
  }
  return { line, column: pos - start + 1 };
}

// The column in characters (as the editor counts them: a valid UTF-8
// sequence is one, any other byte one) of a column in bytes of the file.
export function charColumn(bytes, line, column) {
  const start = lineStart(bytes, line);
  const end = Math.min(bytes.length, start + column - 1);
  let chars = 0;
  for (let i = start; i < end;) {
    const n = bytes[i] >= 0x80 ? utf8Length(bytes, i) : 0;
    i += n > 0 ? n : 1;
    chars++;
  }
  return chars + 1;
}

// "line:column" of a place in bytes, the column counted in characters.
export function placeText(bytes, line, column) {
  return `${line}:${charColumn(bytes, line, column)}`;
}
