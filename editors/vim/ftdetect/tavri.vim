" Rule files of tavri: the conventional name is "rules"; any other file can
" name its type in a modeline, such as "-- vim: set filetype=tavri:".
autocmd BufNewFile,BufRead rules setfiletype tavri

" A "*.rules" file is taken by its content. Vim's own detection has by now
" given it another type, so this one sets the type outright, and only when
" the first line that is neither blank nor a comment starts a rule or a
" disabled rule.
function! s:Istavrirulefile() abort
  let inblock = 0
  for line in getline(1, 200)
    if inblock
      let close = matchend(line, '/-')
      if close < 0
        continue
      endif
      let inblock = 0
      let line = strpart(line, close)
    endif
    let line = substitute(line, '^\s\+', '', '')
    while line =~# '^-/'
      let close = matchend(line, '/-', 2)
      if close < 0
        let inblock = 1
        break
      endif
      let line = substitute(strpart(line, close), '^\s\+', '', '')
    endwhile
    if inblock || line ==# '' || line =~# '^--'
      continue
    endif
    return line =~# '^[[(]'
  endfor
  return 0
endfunction
autocmd BufNewFile,BufRead *.rules if s:Istavrirulefile() | set filetype=tavri | endif
