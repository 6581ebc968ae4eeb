#!/usr/bin/env bash
# Fails when product code outside the GTK backend and the process entry
# includes a toolkit, web engine, X11, accessibility or D-Bus header. X11
# headers sit on the default include path, so the build alone cannot catch it.
set -u
src=${1:?usage: check_includes.sh SRC_DIR}
pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"](gtk|gdk|glib|gio|gobject|webkit|webkit2|jsc|X11|atspi|at-spi|dbus|xcb)[/.-]'
hits=$(grep -rnE "$pattern" "$src" --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' \
  | grep -v -E "^$src/platform/gtk/|^$src/app/main\.cpp:")
if [ -n "$hits" ]; then
  echo "Platform headers outside the backend:"
  echo "$hits"
  exit 1
fi
echo "no platform headers in product code"
