#!/usr/bin/env bash
# Installs what is missing, builds into build/, starts hoglet-server on loopback and plays the game.
# Extra arguments go to the game (e.g. --lang ja, --headless --script FILE).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
hoglet_install_packages
hoglet_build build

data="${XDG_DATA_HOME:-$HOME/.local/share}/hoglet"
mkdir -p "$data"
server_log="$data/hoglet-server.log"
server_pid=""
if ! (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null; then
  echo "--- $(date -u +%FT%TZ) starting hoglet-server" >>"$server_log"
  "$HOGLET_ROOT/build/src/server/hoglet-server" --listen 127.0.0.1:8787 --db "$data/server.db" \
    >>"$server_log" 2>&1 &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true' EXIT
  started=""
  for _ in $(seq 50); do
    if ! kill -0 "$server_pid" 2>/dev/null; then break; fi
    if tail -n 20 "$server_log" | grep -q "listening on"; then started=yes; break; fi
    sleep 0.1
  done
  if [ -z "$started" ]; then
    echo "hoglet-server did not start; its log ($server_log) ends with:" >&2
    tail -n 20 "$server_log" >&2
    exit 1
  fi
  echo "hoglet-server is listening on 127.0.0.1:8787 (log: $server_log)"
else
  echo "something already listens on 127.0.0.1:8787; using it as the server"
fi

"$HOGLET_ROOT/build/src/hoglet" "$@"
