# bash completion for brevolin-cli. The options, formats and patterns come
# from the installed program itself, so they never go stale.
_brevolin_cli() {
    local cur prev words cword
    _init_completion || return

    case $prev in
        -o | --output | --binary | --png | --save-design | --match)
            _filedir
            return
            ;;
        --design)
            _filedir brevolin
            return
            ;;
        --format)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$("$1" --list-formats 2>/dev/null | cut -f2)" -- "$cur"))
            return
            ;;
        --hex-width)
            COMPREPLY=($(compgen -W 'auto byte word long 64' -- "$cur"))
            return
            ;;
        --width)
            COMPREPLY=($(compgen -W '1 2 4' -- "$cur"))
            return
            ;;
        --endian)
            COMPREPLY=($(compgen -W 'little big' -- "$cur"))
            return
            ;;
        --split)
            COMPREPLY=($(compgen -W 'lohi' -- "$cur"))
            return
            ;;
        --wave)
            local IFS=$'\n'
            COMPREPLY=($(compgen -W "$("$1" --list-patterns 2>/dev/null | cut -f2)" -- "$cur"))
            compopt -o filenames 2>/dev/null # keeps names with spaces quoted
            return
            ;;
        --points | --min | --max | --seed | --label | --per-line | --png-size)
            return
            ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$("$1" --help 2>/dev/null |
            grep -oE -- '(^|[ ,])--?[a-z][a-z0-9-]*' | tr -d ' ,' | sort -u)" -- "$cur"))
    fi
} && complete -F _brevolin_cli brevolin-cli
