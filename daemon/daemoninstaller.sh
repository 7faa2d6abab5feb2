#!/bin/bash
# Installs or removes the privileged daemon. Run as root by InstallTool
# (which passes every path), and with -u by the daemon's own installed copy.
#
#   daemoninstaller.sh -i <daemon folder> <installed folder> <socket> <uid> [<sim root>]
#       the client key (56 bytes) on standard input
#   daemoninstaller.sh -u <installed folder> <socket>
#
# Exit codes: 0, or one of the installer codes the application knows
# (166 parameters, 167 missing file, 168 folder, 169 owner, 170 mode,
# 171 copy, 172 start, 173 stop, 175 socket removal, 176 file removal,
# 177 already installed, 178 not installed).
set -eu
PATH=/usr/sbin:/usr/bin:/sbin:/bin
umask 077

readonly IDENTIFIER="com.tovelsystems.TovelConnectSetup"
readonly DAEMON="TovelConnectDaemon"
readonly SCRIPT="daemoninstaller.sh"
readonly KEY_LENGTH=56

# The installed folder is always <...>/PrivilegedHelperTools/<identifier>:
# nothing else is ever made or removed.
check_installed_folder() {
    case "$1" in
        /*/PrivilegedHelperTools/"$IDENTIFIER") ;;
        *) exit 166 ;;
    esac
    case "$1" in
        *//*|*/./*|*/../*) exit 166 ;;
    esac
}

check_socket_path() {
    case "$1" in
        /*/"$IDENTIFIER".daemon.socket) ;;
        *) exit 166 ;;
    esac
}

# The pid of the daemon running from the folder, or nothing.
running_daemon() {
    local folder="$1" pid
    [ -f "$folder/daemon.pid" ] || return 0
    pid="$(head -c 16 "$folder/daemon.pid" | tr -cd '0-9')"
    [ -n "$pid" ] || return 0
    # Only that program: a pid reused by another process is left alone.
    if [ "$(readlink "/proc/$pid/exe" 2>/dev/null || true)" = "$folder/$DAEMON" ]; then
        printf '%s\n' "$pid"
    fi
}

# Waits up to about 20 seconds for the condition; false when it never held.
wait_for() {
    local tries=0
    until "$@"; do
        tries=$((tries + 1))
        [ "$tries" -le 200 ] || return 1
        sleep 0.1
    done
}

is_gone() { [ ! -e "/proc/$1" ] || grep -q '^State:[[:space:]]*Z' "/proc/$1/status" 2>/dev/null; }
socket_is_there() { [ -S "$1" ]; }

stop_daemon() {
    local folder="$1" pid
    pid="$(running_daemon "$folder")"
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    if ! wait_for is_gone "$pid"; then
        kill -KILL "$pid" 2>/dev/null || true
        wait_for is_gone "$pid" || return 1
    fi
}

install_daemon() {
    [ $# -eq 4 ] || [ $# -eq 5 ] || exit 166
    local source="$1" folder="$2" socket="$3" uid="$4" simroot="${5:-}"
    check_installed_folder "$folder"
    check_socket_path "$socket"
    case "$uid" in
        ''|*[!0-9]*) exit 166 ;;
    esac
    if [ -n "$simroot" ]; then
        [ -d "$simroot" ] || exit 166
    fi
    [ -f "$source/$DAEMON" ] && [ -x "$source/$DAEMON" ] || exit 167
    [ -f "$source/$SCRIPT" ] || exit 167

    if [ -d "$folder" ]; then
        # Already there and serving; a folder whose daemon is gone is stale.
        if [ -n "$(running_daemon "$folder")" ] && [ -S "$socket" ]; then
            exit 177
        fi
        stop_daemon "$folder" || exit 173
        rm -rf -- "$folder" || exit 176
    fi

    mkdir -p -m 0755 -- "$(dirname -- "$folder")" || exit 168
    mkdir -m 0700 -- "$folder" || exit 168
    if [ "$(id -u)" = 0 ]; then
        chown 0:0 -- "$folder" || exit 169
    fi
    cp -- "$source/$DAEMON" "$folder/$DAEMON" || exit 171
    cp -- "$source/$SCRIPT" "$folder/$SCRIPT" || exit 171
    head -c "$KEY_LENGTH" > "$folder/daemon.key" || exit 171
    [ "$(wc -c < "$folder/daemon.key")" -eq "$KEY_LENGTH" ] || { rm -rf -- "$folder"; exit 167; }
    printf '%s\n' "$uid" > "$folder/daemon.uid" || exit 171
    chmod 0700 -- "$folder/$DAEMON" "$folder/$SCRIPT" || exit 170
    chmod 0600 -- "$folder/daemon.key" "$folder/daemon.uid" || exit 170

    if [ -n "$simroot" ]; then
        "$folder/$DAEMON" "--sim-root=$simroot" </dev/null >/dev/null 2>&1 &
    else
        "$folder/$DAEMON" </dev/null >/dev/null 2>&1 &
    fi
    local pid=$!
    if ! wait_for socket_is_there "$socket"; then
        kill -KILL "$pid" 2>/dev/null || true
        rm -rf -- "$folder"
        exit 172
    fi
    exit 0
}

uninstall_daemon() {
    [ $# -eq 2 ] || exit 166
    local folder="$1" socket="$2"
    check_installed_folder "$folder"
    check_socket_path "$socket"
    [ -d "$folder" ] || exit 178
    stop_daemon "$folder" || exit 173
    if [ -S "$socket" ]; then
        rm -f -- "$socket" || exit 175
    fi
    rm -rf -- "$folder" || exit 176
    exit 0
}

[ $# -ge 1 ] || exit 166
mode="$1"
shift
case "$mode" in
    -i) install_daemon "$@" ;;
    -u) uninstall_daemon "$@" ;;
    *) exit 166 ;;
esac
