# bash completion for tembrel

# The fields --set changes, as `tembrel settings` names them.
_tembrel_fields="kernelDirectory kernelName platform rootDevice rootImageName serialConsole verbose
    singleUser askName kernelDebugger serialSpeed autoBootSeconds reverseVideo pauseBeforeBoot
    loadDebugInfo safetyMessage extraKernelOptions"

# Completions that may hold spaces ("Storage Card") are kept whole: one per line.
_tembrel_lines() {
    local IFS=$'\n'
    COMPREPLY=($(compgen -W "$1" -- "$2"))
}

_tembrel_files() {
    local IFS=$'\n'
    compopt -o filenames 2> /dev/null
    COMPREPLY=($(compgen "$1" -- "$2"))
}

# The value of an option given earlier on the line, or nothing.
_tembrel_option_value() {
    local i
    for ((i = 1; i < cword; i++)); do
        [[ ${words[i]} == "$1" ]] && echo "${words[i + 1]}"
    done
}

_tembrel_set() {
    local field=${1%%=*} value=${1#*=}
    compopt -o nospace 2> /dev/null
    if [[ $1 != *=* ]]; then
        COMPREPLY=($(compgen -S = -W "$_tembrel_fields" -- "$1"))
        return
    fi
    local values
    case $field in
        rootDevice) values="wd sd md nfs" ;;
        platform) values=$(tembrel machines 2> /dev/null | awk 'NR > 1 {print $1}') ;;
        kernelDirectory | kernelName | rootImageName | extraKernelOptions | serialSpeed | autoBootSeconds) values="" ;;
        *) values="0 1" ;;
    esac
    compopt +o nospace 2> /dev/null
    COMPREPLY=($(compgen -P "$field=" -W "$values" -- "$value"))
}

_tembrel_disk() {
    if [[ $1 =~ ^([0-9]+=)(.*)$ ]]; then
        local IFS=$'\n' prefix=${BASH_REMATCH[1]}
        COMPREPLY=($(compgen -P "$prefix" -f -- "${BASH_REMATCH[2]}"))
    else
        compopt -o nospace 2> /dev/null
        COMPREPLY=($(compgen -S = -W "1 2 3 4 5 6 7 8 9" -- "$1"))
    fi
}

# The folders of the --storage root, which are the cards and the other root entries.
_tembrel_roots() {
    local storage=$(_tembrel_option_value --storage)
    [[ -d $storage ]] || return
    local folder names=""
    for folder in "$storage"/*/; do
        folder=${folder%/}
        names+="${folder##*/}"$'\n'
    done
    echo -n "$names"
}

# Bash breaks words at "=" and ":", so "--set rootDevice=md" and "--disk 2=card.img"
# arrive in pieces: join them back into the words the user typed.
_tembrel_words() {
    words=() cword=0
    local i token joined=0
    for ((i = 0; i <= COMP_CWORD && i < ${#COMP_WORDS[@]}; i++)); do
        token=${COMP_WORDS[i]}
        if ((i > 0)) && [[ $token == [=:] || $joined == 1 ]] && [[ $token == [=:] || ${words[-1]} == *[=:] ]]; then
            words[-1]+=$token
        else
            words+=("$token")
        fi
        [[ $token == [=:] ]] && joined=1 || joined=0
    done
    ((COMP_CWORD >= ${#COMP_WORDS[@]})) && words+=("")
    cword=$((${#words[@]} - 1))
}

# Replies hold the whole word; bash replaces only its last piece after "=" or ":".
_tembrel_trim_pieces() {
    local word=$1 piece=${1%[=:]*}
    [[ $word == *[=:]* ]] || return
    local i
    for i in "${!COMPREPLY[@]}"; do
        COMPREPLY[i]=${COMPREPLY[i]#"$piece"?}
    done
}

_tembrel() {
    local words cword
    _tembrel_words
    local current=${words[cword]} previous=${words[cword - 1]}
    _tembrel_complete "$current" "$previous"
    _tembrel_trim_pieces "$current"
}

_tembrel_complete() {
    local current=$1 previous=$2
    local commands="boot settings cat ls info machines"
    case $previous in
        --machine)
            COMPREPLY=($(compgen -W "$(tembrel machines 2> /dev/null | awk 'NR > 1 {print $1}')" -- "$current"))
            return ;;
        --storage) _tembrel_files -d "$current"; return ;;
        --card) _tembrel_lines "$(_tembrel_roots)" "$current"; return ;;
        --serial | --snapshot | --map | --image | --program) _tembrel_files -f "$current"; return ;;
        --executor) COMPREPLY=($(compgen -W "arm none" -- "$current")); return ;;
        --set) _tembrel_set "$current"; return ;;
        --disk) _tembrel_disk "$current"; return ;;
    esac
    local command word
    for word in "${words[@]:1:cword-1}"; do
        [[ " $commands " == *" $word "* ]] && command=$word && break
    done
    # Each command's options, as its own --help lists them.
    local options=$(tembrel "${command:-boot}" --help 2> /dev/null | grep -oE -- '--[a-z][a-z-]*' | sort -u)
    if [[ $current == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$current"))
    elif [[ -z $command ]]; then
        COMPREPLY=($(compgen -W "$commands --version" -- "$current"))
    else
        _tembrel_files -f "$current"
    fi
}
complete -F _tembrel tembrel
