" Vim syntax file
" Language:    tavri rule files (rules of Markov algorithms)
" Maintainer:  the tavri developers <tavri@example.org>
"
" A rule is ( header left => right ). The header holds priorities pN and
" the terminating marker $; a side is strings "..." (no escapes) and codes
" #N. Comments are -- to the end of the line and -/ ... /-; a rule opened
" with [ is switched off up to its first ) outside double quotes. Every
" byte that tavri would refuse is marked as an error.

if exists("b:current_syntax")
  finish
endif

" Strings, block comments and disabled rules run over many lines.
syn sync fromstart
syn case match

" Every byte that no item below claims is an error: between rules only
" blanks, rules, disabled rules and comments may stand, and inside a rule
" only what its part allows. When several items match at one place the one
" defined last wins, so these catch-alls come first. A "-" that opens no
" comment is an error wherever it stands.
syn match tavriStray /[^ \t\r([-]/
syn match tavriStray /-[-/]\@!/
syn match tavriHeaderError /[^ \t\r]/ contained
syn match tavriHeaderError /-[-/]\@!/ contained
syn match tavriSideError /[^ \t\r)]/ contained
syn match tavriSideError /-[-/]\@!/ contained
syn match tavriLeftError /[^ \t\r]/ contained
syn match tavriLeftError /-[-/]\@!/ contained

syn match tavriLineComment /--.*/
" The closing /- is searched behind the opening -/: "-/-" does not close.
syn region tavriBlockComment start=+-/+ end=+/-+
" A disabled rule ends at its first ")" outside double quotes; nothing else
" in it has a meaning.
syn region tavriDisabled start=/\[/ end=/)/ contains=tavriDisabledQuote
syn region tavriDisabledQuote start=/"/ end=/"/ contained

" A rule: the header up to the first item, the left side up to the arrow,
" the right side up to the closing parenthesis, after which the rule ends.
" A ")" anywhere else in it is an error. (The sides start with an empty
" match before their first item, which is an item of its own.)
syn region tavriRule matchgroup=tavriParen start=/(/ end=/)\@<=/
      \ contains=tavriHeaderError,tavriPrio,tavriTerm,tavriLineComment,tavriBlockComment,tavriLeft
syn match tavriPrio /p\d\+/ contained
syn match tavriTerm /\$/ contained
syn region tavriLeft start=/["#]/me=s-1 matchgroup=tavriArrow end=/=>/ contained
      \ contains=tavriLeftError,tavriString,tavriCode,tavriLineComment,tavriBlockComment
      \ nextgroup=tavriRight,tavriArrowComment,tavriArrowBlank skipwhite skipempty
" Only blanks may stand between the arrow and the first item on its right.
" (A CR is one too, but not to skipwhite: it is passed over on its own.)
syn match tavriArrowComment /-\%(-.*\|\/\_.\{-}\/-\)\=/ contained
syn match tavriArrowBlank /\r$/ contained
      \ nextgroup=tavriRight,tavriArrowComment,tavriArrowBlank skipwhite skipempty
syn region tavriRight start=/["#]/me=s-1 matchgroup=tavriParen end=/)/ contained
      \ contains=tavriSideError,tavriString,tavriCode,tavriLineComment,tavriBlockComment
syn region tavriString start=/"/ end=/"/ contained
syn match tavriCode /#\d\+/ contained

hi def link tavriStray         Error
hi def link tavriHeaderError   Error
hi def link tavriSideError     Error
hi def link tavriLeftError     Error
hi def link tavriArrowComment  Error
hi def link tavriLineComment   Comment
hi def link tavriBlockComment  Comment
hi def link tavriDisabled      Comment
hi def link tavriDisabledQuote Comment
hi def link tavriParen         Delimiter
hi def link tavriPrio          Number
hi def link tavriTerm          Keyword
hi def link tavriString        String
hi def link tavriCode          Character
hi def link tavriArrow         Operator

let b:current_syntax = "tavri"
