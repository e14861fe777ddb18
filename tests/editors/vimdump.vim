" Prints the syntax group of every byte of the files listed in g:dumplist,
" one line per run of bytes in one group, into g:dumpout:
"   file PATH ft=FILETYPE ff=FILEFORMAT cms=COMMENTSTRING
"   LINE START END GROUP       (START and END count bytes from 0)
" A list line may start with "++ff=unix " to keep the CRs of CR LF ends.
" Run as: vim -Nu NONE -i NONE -n -es --cmd 'set rtp^=editors/vim'
"   --cmd 'let g:dumplist = "LIST" | let g:dumpout = "OUT"' -S vimdump.vim
set nomore modeline
filetype plugin on
syntax on
let s:out = []
for s:item in readfile(g:dumplist)
  let s:opt = matchstr(s:item, '^++ff=\S\+ ')
  let s:path = strpart(s:item, strlen(s:opt))
  execute 'edit! ' . s:opt . fnameescape(s:path)
  call add(s:out, 'file ' . s:path . ' ft=' . &filetype . ' ff=' . &fileformat
        \ . ' cms=' . &commentstring)
  for s:lnum in range(1, line('$'))
    let s:len = strlen(getline(s:lnum))
    let s:start = 0
    while s:start < s:len
      let s:group = synIDattr(synID(s:lnum, s:start + 1, 1), 'name')
      let s:end = s:start + 1
      while s:end < s:len && synIDattr(synID(s:lnum, s:end + 1, 1), 'name') ==# s:group
        let s:end += 1
      endwhile
      call add(s:out, s:lnum . ' ' . s:start . ' ' . s:end . ' ' . s:group)
      let s:start = s:end
    endwhile
  endfor
endfor
call writefile(s:out, g:dumpout)
qall!
