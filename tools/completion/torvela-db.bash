# Bash completion of torvela-db: its commands, each command's options, and the files each one
# takes (databases NAME.MDF, CSV and vCard files, directories).
_torvela_db()
{
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}
    local commands="build dump edit export import demo check sync --help --version"
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands" -- "$cur"))
        return
    fi
    local options=""
    case $command in
    export) options="--all --vcard --map" ;;
    import) options="--update --append --vcard --map --skip --cut --strict --allow-links" ;;
    demo) options="--force" ;;
    check) options="--repair" ;;
    sync) options="--map --merge --dry-run --allow-links --wait" ;;
    esac
    case $prev in
    --map | --skip | --wait)
        COMPREPLY=()
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    case $command in
    demo) COMPREPLY=($(compgen -d -- "$cur")) ;;
    dump | edit | export | check)
        COMPREPLY=($(compgen -f -X '!*.[Mm][Dd][Ff]' -- "$cur") $(compgen -d -- "$cur")) ;;
    *) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -o filenames -F _torvela_db torvela-db
