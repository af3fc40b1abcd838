# bash completion for korvane-cli: commands, their options, then file names.
_korvane_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} command=${COMP_WORDS[1]}
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "convert load dump check find --help --version" -- "$current"))
        return
    fi
    if [[ $current == -* ]]; then
        case $command in
            convert) COMPREPLY=($(compgen -W "-v --verbose --help --" -- "$current")) ;;
            load) COMPREPLY=($(compgen -W "--lf --help --" -- "$current")) ;;
            find) COMPREPLY=($(compgen -W "--value --help --" -- "$current")) ;;
            *) COMPREPLY=($(compgen -W "--help --" -- "$current")) ;;
        esac
        return
    fi
    COMPREPLY=($(compgen -f -- "$current"))
}
complete -o filenames -F _korvane_cli korvane-cli
