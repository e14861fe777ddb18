" Rule files of tavri: the conventional name is "rules"; any other file can
" name its type in a modeline, such as "-- vim: set filetype=tavri:".
autocmd BufNewFile,BufRead rules setfiletype tavri
