#!/usr/bin/env bash
# Runs a command inside a fresh private desktop and returns its exit status:
# its own X server (Xvfb) on a free display with a fresh cookie, openbox as
# window manager, a private D-Bus session bus, the accessibility bus, and a
# fresh HOME and XDG folders. Everything it starts is stopped again by pid,
# also on error or signal, and its folders are removed.
#
#   private-desktop.sh COMMAND [ARGS...]
#
# Works with no display and no session bus present. Needs Xvfb, xauth,
# mcookie, openbox, dbus-run-session, gdbus and at-spi-bus-launcher.
set -euo pipefail

# The second stage runs inside dbus-run-session, with the session bus up.
if [ "${1:-}" = "--inside-session" ]; then
  shift
  state=$1
  shift
  pids=()
  stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
  }
  on_signal() {
    stop_all
    exit 143
  }
  trap stop_all EXIT
  trap on_signal TERM INT HUP
  echo $$ >"$state/inner.pid"
  # The bus daemons' complaints went to the log; the command gets the caller's
  # standard error back.
  exec 2>&3 3>&-

  launcher=""
  for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
    /usr/libexec/at-spi2-core/at-spi-bus-launcher; do
    if [ -x "$candidate" ]; then launcher=$candidate; break; fi
  done
  [ -n "$launcher" ] || { echo "private-desktop: at-spi-bus-launcher not found" >&2; exit 1; }
  "$launcher" --launch-immediately >>"$state/desktop.log" 2>&1 &
  pids+=($!)
  # The launcher claims its name only once the accessibility bus runs.
  gdbus wait --session --timeout 20 org.a11y.Bus
  # Assistive technologies are switched on, as the paste engine needs them:
  # toolkits and the web engine then keep their trees ready from the start
  # instead of building them when a client first asks.
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled '<true>' >/dev/null

  # openbox runs its startup command once it manages the screen.
  mkfifo "$state/wm-ready"
  # Opened for reading and writing, so the open cannot block and the timeout
  # below holds even if openbox never gets as far as its startup command.
  exec {wm_ready}<>"$state/wm-ready"
  openbox --sm-disable --startup "sh -c 'echo up >$state/wm-ready'" >>"$state/desktop.log" 2>&1 &
  pids+=($!)
  read -r -t 20 -u "$wm_ready" _ || { echo "private-desktop: openbox did not start" >&2; exit 1; }
  exec {wm_ready}>&-

  # Started in the background so that a signal reaches our trap at once; its
  # standard input stays the caller's.
  "$@" <&0 &
  pids+=($!)
  command_pid=$!
  set +e
  wait "$command_pid"
  status=$?
  set -e
  remaining=()
  for pid in "${pids[@]}"; do
    [ "$pid" = "$command_pid" ] || remaining+=("$pid")
  done
  pids=("${remaining[@]}")
  exit $status
fi

[ $# -ge 1 ] || { echo "usage: private-desktop.sh COMMAND [ARGS...]" >&2; exit 2; }
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")

state=$(mktemp -d -t quendle-desktop.XXXXXXXX)
chmod 700 "$state"
xvfb_pid=""
session_pid=""
cleanup() {
  local status=$?
  trap - EXIT TERM INT HUP
  # The inner stage stops what it started; dbus-run-session then ends the bus.
  if [ -n "$session_pid" ]; then
    if [ -s "$state/inner.pid" ]; then
      kill -TERM "$(cat "$state/inner.pid")" 2>/dev/null || true
    else
      kill -TERM "$session_pid" 2>/dev/null || true
    fi
    wait "$session_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill -TERM "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  # Services that the session bus started on demand (the document portal)
  # may leave a FUSE mount in the runtime folder as they go.
  local _device mount _rest
  while read -r _device mount _rest; do
    case "$mount" in
      "$state"/*) fusermount3 -u -z "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true ;;
    esac
  done </proc/mounts
  rm -rf "$state" || echo "private-desktop: could not remove $state" >&2
  return $status
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

for dir in home config data cache runtime; do
  mkdir -m 700 "$state/$dir"
done

# The server reads every cookie in its file whatever display it names, so the
# cookie can be made before the display number is known.
cookie=$(mcookie)
touch "$state/server-auth" "$state/home/.Xauthority"
xauth -q -f "$state/server-auth" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$state/displayfd"
Xvfb -displayfd 3 -auth "$state/server-auth" -nolisten tcp -screen 0 1920x1080x24 \
  3>"$state/displayfd" >"$state/desktop.log" 2>&1 &
xvfb_pid=$!
# Xvfb writes the display number once it accepts connections.
display_number=""
read -r -t 30 display_number <"$state/displayfd" || true
if [ -z "$display_number" ]; then
  echo "private-desktop: Xvfb did not start:" >&2
  cat "$state/desktop.log" >&2
  exit 1
fi

export DISPLAY=":$display_number"
export XAUTHORITY="$state/home/.Xauthority"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
export HOME="$state/home"
export XDG_CONFIG_HOME="$state/config"
export XDG_DATA_HOME="$state/data"
export XDG_CACHE_HOME="$state/cache"
export XDG_RUNTIME_DIR="$state/runtime"
export XDG_SESSION_TYPE=x11
export GDK_BACKEND=x11
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER NO_AT_BRIDGE

set +e
dbus-run-session -- "$self" --inside-session "$state" "$@" <&0 3>&2 2>>"$state/desktop.log" &
session_pid=$!
wait "$session_pid"
status=$?
set -e
session_pid=""
exit $status
