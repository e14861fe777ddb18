// Loading the input word: the whole input file, byte for byte, becomes the
// word's character chain in the word store.
#ifndef TAVRI_WORD_INPUTLOADER_H_
#define TAVRI_WORD_INPUTLOADER_H_

namespace word {

// Second phase of a run. Reads the file named by Inputfilename; an empty
// input ends the run with status 224.
void Readinputfile();

// Readinputfile, except that an empty input gives the empty word when
// allowempty: no node and no block.
void Loadinputfile(bool allowempty);

}  // namespace word

#endif  // TAVRI_WORD_INPUTLOADER_H_
