// Byte files: a file variable bound to an external name, opened for reading
// or writing, sized, moved in blocks of raw bytes and closed. The empty name
// and "-" stand for standard input or standard output. Every failure is left
// in the pending result (driver::InOutRes); the caller tests it after each
// operation.
#ifndef TAVRI_FILES_BYTEFILE_H_
#define TAVRI_FILES_BYTEFILE_H_

#include <cstddef>
#include <cstdint>

namespace files {

enum class Openmode : uint8_t { Closed, Reading, Writing };

struct Fdr {
  const char* FilNam;  // internal name, e.g. "Inputfile"
  uint32_t FilSiz;     // record size in bytes; 1 for every file here
  char* BoundName;     // the bound name, trailing "/" removed; NUL follows
  size_t Boundlen;
  bool Isdir;          // BoundName named an existing directory when bound
  const char* ExtNam;  // name of the current opening, null while closed
  size_t Extlen;
  int32_t Handle;  // descriptor, -1 while closed
  bool CloseFlag;  // Close gives the descriptor back (not a std stream)
  Openmode Mode;
  bool Iseof;        // a read found no more data
  Fdr* Nextopenptr;  // next file variable that is open
};

// Sets the internal name and record size; the file is closed and unbound.
// Never fails: nothing is left pending.
void InitFDR(Fdr& f, const char* filnam, uint32_t filsiz);
// Binds a name (byte string), closing the file first if it is open.
void Assign(Fdr& f, const char* name, size_t len);
// Opens the bound file for reading at its first byte (401, 442).
void Reset(Fdr& f);
// Opens the bound file for writing, created or emptied, mode 0666 less the
// umask (401, 443).
void Rewrite(Fdr& f);
// The file's size in records; the reading position is kept (446).
int64_t GetSize(Fdr& f);
// Reads up to count bytes into buf; delivered is 0 only at the end (464).
void BlockRead(Fdr& f, void* buf, uint32_t count, uint32_t& delivered);
// Writes count bytes from buf, all of them or a failure (466, 467).
void BlockWrite(Fdr& f, const void* buf, uint32_t count);
// Ends the opening; a standard stream stays open (418).
void Close(Fdr& f);
// Closes the file if it is open and drops the binding.
void DoneFDR(Fdr& f);

// Closes every file variable that is open, ignoring failures. Used by every
// end of the process.
void Closeallfiles();

}  // namespace files

#endif  // TAVRI_FILES_BYTEFILE_H_
