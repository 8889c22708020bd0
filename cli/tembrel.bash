# bash completion for tembrel
_tembrel() {
    local current=${COMP_WORDS[COMP_CWORD]} previous=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="boot settings cat ls info machines"
    local options="--machine --storage --card --serial --disk --help"
    case $previous in
        --machine)
            COMPREPLY=($(compgen -W "$(tembrel machines 2>/dev/null | awk 'NR > 1 {print $1}')" -- "$current"))
            return ;;
        --storage) COMPREPLY=($(compgen -d -- "$current")); return ;;
        --serial | --snapshot | --map) COMPREPLY=($(compgen -f -- "$current")); return ;;
        --executor) COMPREPLY=($(compgen -W "arm none" -- "$current")); return ;;
    esac
    local command word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ " $commands " == *" $word "* ]] && command=$word && break
    done
    case ${command:-boot} in
        boot) options="$options --set --yes --no --log --executor --instructions --snapshot --qemu --gdb --map" ;;
        info) options="--machine --map --help" ;;
        machines) options="--help" ;;
    esac
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$current"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --version" -- "$current"))
    else
        COMPREPLY=($(compgen -f -- "$current"))
    fi
}
complete -F _tembrel tembrel
