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
// The runtime's lseek moves on a pipe, a socket or a terminal as on a file;
// the kernel's fails there, and the programs rely on that to tell a stream
// (read to its end) from a file (sized first).
Module['onRuntimeInitialized'] = function () {
  var fs = require('fs');
  var tty = require('tty');
  var seek = FS.llseek;
  FS.llseek = function (stream, offset, whence) {
    if (!stream.stream_ops && typeof stream.nfd === 'number') {
      var st = fs.fstatSync(stream.nfd);
      if (st.isFIFO() || st.isSocket() || tty.isatty(stream.nfd)) {
        throw new FS.ErrnoError(70);  // ESPIPE
      }
    }
    return seek(stream, offset, whence);
  };
};
