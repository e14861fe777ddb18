// A word with the part a step wrote marked (<mark>), or, where the step
// wrote nothing, a thin mark where it deleted; a UTF-8 sequence that the
// mark cuts apart is shown as codes, as tavri-trace does.
import { wordText } from '../bytes.js';

export function MarkedWord({ word, markFrom, markTo, utf8 }) {
  const before = wordText(word, { utf8, from: 0, to: markFrom });
  const after = wordText(word, { utf8, from: markTo });
  if (markTo <= markFrom) {
    return (
      <>
        {before}
        <mark class="put deleted" title="deleted here">
          <span class="visually-hidden">(deleted here)</span>
        </mark>
        {after}
      </>
    );
  }
  return (
    <>
      {before}
      <mark class="put">{wordText(word, { utf8, from: markFrom, to: markTo })}</mark>
      {after}
    </>
  );
}
