# bash completion for korvane-cli: commands, their options, then file names.
# The words are those of korvane-cli's table of commands (cli/commands.cpp);
# a test compares them with what "korvane-cli help COMMAND" lists.
_korvane_cli()
{
    local current=${COMP_WORDS[COMP_CWORD]} command=${COMP_WORDS[1]}
    local commands="convert load dump check find info help"
    # One answer a line, never split at a blank nor taken as a pattern.
    if [ "$COMP_CWORD" -eq 1 ]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands --help --version" -- "$current")
        return
    fi
    # After "--" every word is a file, one that begins with "-" too.
    local i ended=
    for ((i = 2; i < COMP_CWORD; i++)); do
        [ "${COMP_WORDS[i]}" = -- ] && ended=1
    done
    if [ -z "$ended" ] && [[ $current == -* ]]; then
        local options=""
        case $command in
            convert) options="-v --verbose -q --quiet --strict" ;;
            load) options="--lf" ;;
            dump) options="--fields" ;;
            find) options="--value" ;;
        esac
        mapfile -t COMPREPLY < <(compgen -W "$options -h --help --" -- "$current")
        return
    fi
    if [ "$command" = help ]; then
        [ "$COMP_CWORD" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$current")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$current")
}
complete -o filenames -F _korvane_cli korvane-cli
