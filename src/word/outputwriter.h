// Writing the final word: the bytes of the character chain, in chain order,
// with nothing added.
#ifndef TAVRI_WORD_OUTPUTWRITER_H_
#define TAVRI_WORD_OUTPUTWRITER_H_

namespace word {

// Last phase of a run. Creates or empties the file named by Outputfilename
// and writes the word in transfers of Chbufelmnum bytes, the last one always
// made, with zero bytes when nothing is left.
void Writeoutputfile();

}  // namespace word

#endif  // TAVRI_WORD_OUTPUTWRITER_H_
