// Bytes as the page shows and takes them: words in tavri's #N notation,
// JSON strings whose characters are bytes, UTF-8 text, and base64url for
// share links.

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8', { fatal: false });

export function Utf8bytes(text) {
  return encoder.encode(text);
}

export function Utf8text(bytes) {
  return decoder.decode(bytes);
}

// A JSON string of tavri-trace or tavri-lint: each character is the byte of
// the same number.
export function Jsonbytes(text) {
  const out = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) out[i] = text.charCodeAt(i) & 255;
  return out;
}

function Isplain(b) {
  return b >= 32 && b <= 126 && b !== 35 && b !== 91 && b !== 93;
}

function Isdigit(b) {
  return b >= 48 && b <= 57;
}

// The word as tavri-trace writes it: printable ASCII stands for itself but
// for #, [ and ]; every other byte is #N, and a digit right after a code is
// a code too, so that the text reads back as the same bytes.
export function Wordtext(bytes, from = 0, to = bytes.length) {
  let out = '';
  let aftercode = false;
  for (let i = from; i < to; i++) {
    const b = bytes[i];
    if (Isplain(b) && !(aftercode && Isdigit(b))) {
      out += String.fromCharCode(b);
      aftercode = false;
    } else {
      out += '#' + b;
      aftercode = true;
    }
  }
  return out;
}

// The bytes of a word typed in that notation: #N (N from 0 to 255, all its
// digits) is the byte N; a # without digits, [ and ] stand for themselves;
// any other character is its UTF-8 bytes. Returns { bytes } or { error }.
export function Parseword(text) {
  const out = [];
  for (let i = 0; i < text.length; ) {
    const c = text.charCodeAt(i);
    if (c === 35 && i + 1 < text.length && Isdigit(text.charCodeAt(i + 1))) {
      let j = i + 1;
      let value = 0;
      while (j < text.length && Isdigit(text.charCodeAt(j))) {
        value = value * 10 + (text.charCodeAt(j) - 48);
        if (value > 255) return { error: `#${text.slice(i + 1, j + 1)}... at column ${i + 1} is not a byte (0 to 255)` };
        j++;
      }
      out.push(value);
      i = j;
    } else if (c < 128) {
      out.push(c);
      i++;
    } else {
      const cp = text.codePointAt(i);
      const s = String.fromCodePoint(cp);
      for (const b of encoder.encode(s)) out.push(b);
      i += s.length;
    }
  }
  return { bytes: Uint8Array.from(out) };
}

// base64url without padding, of any bytes.
export function Base64url(bytes) {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    bin += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(bin).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

export function Unbase64url(text) {
  let s = text.replace(/-/g, '+').replace(/_/g, '/');
  while (s.length % 4 !== 0) s += '=';
  const bin = atob(s);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

// Line and column (both from 1, in bytes) of a 0-based byte position, with
// LF, CR LF and a lone CR each ending a line, as tavri-lint counts them.
export function Linecolumn(bytes, pos) {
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
