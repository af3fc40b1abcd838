# bash completion for korvane-cli: commands, their options, then file names.
# The words are those of korvane-cli's table of commands (cli/commands.cpp);
# a test compares them with what "korvane-cli help COMMAND" lists.
_korvane_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} command=${COMP_WORDS[1]}
    local commands="convert load dump check find info help"
    if [ "$COMP_CWORD" -eq 1 ]; then
        COMPREPLY=($(compgen -W "$commands --help --version" -- "$current"))
        return
    fi
    if [[ $current == -* ]]; then
        local options=""
        case $command in
            convert) options="-v --verbose -q --quiet --strict" ;;
            load) options="--lf" ;;
            dump) options="--fields" ;;
            find) options="--value" ;;
        esac
        COMPREPLY=($(compgen -W "$options -h --help --" -- "$current"))
        return
    fi
    if [ "$command" = help ]; then
        [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "$commands" -- "$current"))
        return
    fi
    COMPREPLY=($(compgen -f -- "$current"))
}
complete -o filenames -F _korvane_cli korvane-cli
