# bash completion for qv742-ctl
_qv742_ctl()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local words=() word
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        [[ $word == -* ]] || words+=("$word")
    done
    local settings="dpi dpi-enabled stage rate liftoff debounce sleep deep-sleep wireless-sleep wireless-deep-sleep light-mode light-colour"
    case "${words[0]}:${#words[@]}" in
    :0) COMPREPLY=($(compgen -W "list get set profile descriptor --json --timeout --force --help" -- "$cur")) ;;
    get:1) COMPREPLY=($(compgen -W "${settings/dpi-enabled /}" -- "$cur")) ;;
    set:1) COMPREPLY=($(compgen -W "$settings" -- "$cur")) ;;
    set:3)
        case "${words[1]}" in
        dpi-enabled) COMPREPLY=($(compgen -W "on off" -- "$cur")) ;;
        esac ;;
    set:2)
        case "${words[1]}" in
        liftoff) COMPREPLY=($(compgen -W "low high" -- "$cur")) ;;
        rate) COMPREPLY=($(compgen -W "125 250 500 1000 2000" -- "$cur")) ;;
        dpi | dpi-enabled | stage) COMPREPLY=($(compgen -W "1 2 3 4 5 6 7" -- "$cur")) ;;
        esac ;;
    profile:1) COMPREPLY=($(compgen -W "list select export import" -- "$cur")) ;;
    profile:2 | descriptor:1) COMPREPLY=($(compgen -f -- "$cur")) ;;
    esac
}
complete -F _qv742_ctl qv742-ctl
