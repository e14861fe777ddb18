// Put in front of each program built for Node (web/CMakeLists.txt). The
// program runs on the real file system and in the real environment: it gets
// its WebAssembly bytes from the .wasm file beside this script, the
// variables of the process rather than the runtime's made-up ones, and the
// name it shows in its messages. A caller that starts node with argv[0] set
// to a name of its own gives that name, as the native program shows its
// argv[0]; otherwise the name is that of the command (tavri, not the path
// the command was found at).
Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.c?js$/, '.wasm'));
Module['thisProgram'] = (function () {
  var path = require('path');
  var first = process.argv0;
  if (first && path.basename(first) !== path.basename(process.execPath) && first !== 'node' &&
      first !== 'nodejs') {
    return first;
  }
  return path.basename(process.argv[1] || 'tavri').replace(/\.c?js$/, '');
})();
Module['preRun'] = [function () {
  // Undefined drops a variable the runtime would make up.
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) {
    ENV[name] = undefined;
  });
  Object.assign(ENV, process.env);
}];
// The runtime reads and seeks a pipe, a socket or a terminal opened by name
// as a file, at a position, and its lseek moves on standard streams of any
// kind. The kernel fails both, and the programs rely on that to tell a
// stream (read to its end) from a file (sized first): here a stream, opened
// by name or standard, is read where it stands and refuses to seek.
Module['onRuntimeInitialized'] = function () {
  var fs = require('fs');
  var tty = require('tty');
  var isStream = function (fd) {
    try {
      var st = fs.fstatSync(fd);
      return st.isFIFO() || st.isSocket() || tty.isatty(fd);
    } catch (e) {
      return false;
    }
  };
  for (var fd = 0; fd < 3; ++fd) {
    if (FS.streams[fd]) FS.streams[fd].isStream = isStream(fd);
  }
  // The runtime's open cuts every part of a name to its first 255
  // characters, so a longer part named another file, which was then read,
  // created or emptied. Here the name goes to the system whole, and the
  // system refuses a part too long for it, as for the native programs. The
  // stream is what the runtime's open makes: the system's descriptor (nfd)
  // behind a descriptor of the program's own.
  var open = FS.open;
  var openWhole = function (path, flags, mode) {
    var nfd;
    try {
      nfd = fs.openSync(path, NODEFS.flagsForNode(flags), mode);
    } catch (e) {
      if (e.code in ERRNO_CODES) throw new FS.ErrnoError(ERRNO_CODES[e.code]);
      throw e;
    }
    var st = fs.fstatSync(nfd);
    var stream = {
      fd: FS.nextfd(nfd), nfd: nfd, position: 0, path: path, flags: flags, seekable: true,
      node: { id: st.ino, mode: st.mode, node_ops: NODERAWFS, path: path },
    };
    FS.streams[stream.fd] = stream;
    return stream;
  };
  FS.open = function (path, flags, mode) {
    // Flags given as a text ('r', 'w') come from the runtime's own helpers.
    var stream = typeof flags === 'number' ? openWhole(path, flags, mode) : open.apply(this, arguments);
    if (typeof stream.nfd === 'number' && isStream(stream.nfd)) {
      stream.isStream = true;
      stream.seekable = false;
    }
    return stream;
  };
  // The runtime takes the buffers of reads and writes as signed numbers,
  // which puts one above 2 GiB of memory at a negative place.
  function transfers(move, stopsShort) {
    return function (stream, iov, iovCount, offset) {
      var ret = 0;
      for (var i = 0; i < iovCount; i++) {
        var ptr = HEAPU32[(iov + i * 8) >>> 2];
        var len = HEAPU32[(iov + i * 8 + 4) >>> 2];
        var curr = move(stream, HEAP8, ptr, len, offset);
        if (curr < 0) return -1;
        ret += curr;
        if (stopsShort && curr < len) break;
      }
      return ret;
    };
  }
  SYSCALLS.doReadv = transfers(function (s, h, p, n, o) { return FS.read(s, h, p, n, o); }, true);
  SYSCALLS.doWritev = transfers(function (s, h, p, n, o) { return FS.write(s, h, p, n, o); }, false);
  var seek = FS.llseek;
  FS.llseek = function (stream, offset, whence) {
    if (stream.isStream) throw new FS.ErrnoError(70);  // ESPIPE
    return seek(stream, offset, whence);
  };
};
