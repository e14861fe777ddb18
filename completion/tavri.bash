# bash completion for tavri, tavri-trace, tavri-lint and tavri-test.
#
# Installed as share/bash-completion/completions/NAME for each program; to
# try it from a checkout: source completion/tavri.bash
#
# An option that takes a value consumes the next argument whatever it looks
# like, as the programs do: in "tavri -i -r " the "-r" is the input file
# and the word after it is an option again.

# Prints the options of program $1 in three lines: those that take a file
# name, those that take a number or a word, and those that take nothing.
_tavri_options()
{
    local file='-i --inputFile -o --outputFile -r --rulesFile'
    local common='-ns --noSort -nc --noCheck -a --about -h --help'
    case $1 in
        tavri)
            printf '%s\n' "$file" '-bs --bufferSize' "$common" ;;
        tavri-trace)
            printf '%s\n' "$file" '-bs --bufferSize -w --word -l --limit --max-length --width' \
                "$common -t --trace -s --stats --loops --json --utf8 --no-utf8" ;;
        tavri-lint)
            printf '%s\n' '' '-bs --bufferSize' '--no-caret --json --utf8 --no-utf8 --cases -ns --noSort -nc --noCheck -a --about -h --help' ;;
        tavri-test)
            printf '%s\n' '-c --cases --junit' \
                '-l --limit --max-length --time-limit --max-memory -j --jobs -bs --bufferSize' \
                "$common -v --verbose --json --utf8 --no-utf8" ;;
    esac
}

# Completion function: $1 is the command, COMP_WORDS and COMP_CWORD the
# line, as bash hands them over.
_tavri()
{
    local prog=${1##*/}
    local cur=${COMP_WORDS[COMP_CWORD]}
    local fileopts valueopts flagopts
    {
        read -r fileopts
        read -r valueopts
        read -r flagopts
    } < <(_tavri_options "$prog")

    # Walk the words before the cursor: is the current one an option's value?
    local i=1 takes=
    while ((i < COMP_CWORD)); do
        case " $fileopts " in *" ${COMP_WORDS[i]} "*) takes=file ;; esac
        case " $valueopts " in *" ${COMP_WORDS[i]} "*) takes=value ;; esac
        if [[ -n $takes ]]; then
            ((i + 1 == COMP_CWORD)) && break
            takes=
            ((i += 2))
        else
            ((i++))
        fi
    done

    COMPREPLY=()
    if [[ $takes == value ]]; then
        return 0
    fi
    # tavri-lint takes rule files as its arguments, tavri-test rule files
    # or folders.
    if [[ $takes == file || (($prog == tavri-lint || $prog == tavri-test) && $cur != -*) ]]; then
        if declare -F _filedir >/dev/null; then
            _filedir
        else
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        fi
        return 0
    fi
    COMPREPLY=($(compgen -W "$fileopts $valueopts $flagopts" -- "$cur"))
}

complete -F _tavri tavri tavri-trace tavri-lint tavri-test
