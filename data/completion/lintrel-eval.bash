# bash completion for lintrel-eval: its options, and file names.
# The options are read from `lintrel-eval --help`, so a new option completes without a
# change here.

_lintrel_eval() {
    local cur prev words cword
    _init_completion || return

    # After "--" every word is a file name.
    local i
    for ((i = 1; i < cword; i++)); do
        if [[ ${words[i]} == -- ]]; then
            _filedir
            return
        fi
    done

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '$(_parse_help "$1")' -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _lintrel_eval lintrel-eval
