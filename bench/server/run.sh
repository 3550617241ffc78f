#!/usr/bin/env bash
# Load test of hoglet-server against nginx on the same machine, in the same run.
#
#   bench/server/run.sh [BUILD_DIR]      (BUILD_DIR defaults to build-server beside this repo's src)
#
# Installs nginx-light and wrk from Debian when missing (needs root or sudo), starts hoglet-server on a
# fresh database and nginx with a throw-away config serving one small static file, both on loopback
# only, runs wrk for 10 s with 2 threads and 32 connections against GET /getTime, GET /dataTransfer_add
# (distinct valid uploads from a Lua script) and the nginx file, and prints requests/s and latency for
# each and the ratio to nginx. Everything it starts is stopped and its temp folder removed on exit.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build-server}"
server_bin="$build/src/server/hoglet-server"
duration="${BENCH_DURATION:-10s}"
threads="${BENCH_THREADS:-2}"
connections="${BENCH_CONNECTIONS:-32}"
server_port="${BENCH_SERVER_PORT:-18787}"
nginx_port="${BENCH_NGINX_PORT:-18788}"

if [[ ! -x "$server_bin" ]]; then
    echo "no hoglet-server at $server_bin; build it first:" >&2
    echo "  cmake --build $build --target hoglet-server" >&2
    exit 1
fi

need_install=()
command -v wrk > /dev/null || need_install+=(wrk)
command -v nginx > /dev/null || [[ -x /usr/sbin/nginx ]] || need_install+=(nginx-light)
if ((${#need_install[@]})); then
    as_root=()
    [[ $(id -u) -eq 0 ]] || as_root=(sudo)
    echo "installing ${need_install[*]} ..." >&2
    "${as_root[@]}" apt-get install -y --no-install-recommends "${need_install[@]}" > /dev/null
fi
nginx_bin="$(command -v nginx || echo /usr/sbin/nginx)"

work="$(mktemp -d /tmp/hoglet-bench-XXXXXX)"
chmod 755 "$work"  # nginx's workers run as an unprivileged user and must read the static file
server_pid=""
nginx_pid=""
cleanup() {
    [[ -n "$server_pid" ]] && kill -TERM "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null || true
    [[ -n "$nginx_pid" ]] && kill -QUIT "$nginx_pid" 2> /dev/null || true
    sleep 0.2
    rm -rf "$work"
}
trap cleanup EXIT

# hoglet-server: as many workers as wrk's connections; wrk's uploads all come from one address, so the
# per-address limits (uploads, connections, stored saves) are lifted for the run.
cat > "$work/server.json" << JSON
{"threads": $((connections + 4)), "upload_throttle": {"max_uploads": 1000000000},
 "max_stored_saves": 1000000000, "max_connections_per_address": $((connections + 16))}
JSON
"$server_bin" --listen "127.0.0.1:$server_port" --db "$work/bench.db" --config "$work/server.json" \
    > "$work/server.out" 2> "$work/server.log" &
server_pid=$!

mkdir -p "$work/www"
printf '{"unix": 1700000000}\n' > "$work/www/time.json"
cat > "$work/nginx.conf" << NGINX
worker_processes auto;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
    access_log off;
    client_body_temp_path $work/tmp;
    proxy_temp_path $work/tmp;
    fastcgi_temp_path $work/tmp;
    uwsgi_temp_path $work/tmp;
    scgi_temp_path $work/tmp;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/www;
    }
}
NGINX
mkdir -p "$work/tmp"
"$nginx_bin" -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!

for _ in $(seq 1 100); do
    if grep -q "listening on" "$work/server.out" 2> /dev/null && [[ -s "$work/nginx.pid" ]]; then break; fi
    sleep 0.05
done
grep -q "listening on" "$work/server.out" || { echo "hoglet-server did not start:" >&2; cat "$work/server.log" >&2; exit 1; }

# Each wrk thread makes distinct, valid uploads: a per-thread prefix and a counter in the name and date.
cat > "$work/upload.lua" << 'LUA'
local counter = 0
local prefix = 0
local threads = {}
function setup(thread)
    prefix = prefix + 1
    thread:set("prefix", prefix)
end
function init(args)
    counter = 0
end
function request()
    counter = counter + 1
    local path = string.format(
        "/dataTransfer_add?appid=hoglet&osname=android&version=1.4&name=bench+%d+%d&date_text=%d&user_id=%05x",
        prefix, counter, -8585000000000000000 + prefix * 100000000 + counter, (prefix * 7919 + counter) % 1048576)
    return wrk.format("GET", path)
end
LUA

run_wrk() {  # name url [script]
    local name="$1" url="$2"
    shift 2
    local out
    out="$(wrk -t "$threads" -c "$connections" -d "$duration" --latency "$@" "$url")"
    local rps avg p99 errors
    rps="$(awk '/^Requests\/sec:/ {print $2}' <<< "$out")"
    avg="$(awk '/^ +Latency/ {print $2; exit}' <<< "$out")"
    p99="$(awk '/^ +99%/ {print $2}' <<< "$out")"
    errors="$(grep -E 'Non-2xx|Socket errors' <<< "$out" | tr '\n' ' ' || true)"
    printf '%s %s %s %s\n' "$name" "$rps" "$avg" "$p99" >> "$work/results"
    [[ -n "$errors" ]] && echo "  $name: $errors" >&2
    return 0
}

echo "wrk: $threads threads, $connections connections, $duration each; loopback only" >&2
run_wrk nginx-static "http://127.0.0.1:$nginx_port/time.json"
run_wrk getTime "http://127.0.0.1:$server_port/getTime"
run_wrk dataTransfer_add "http://127.0.0.1:$server_port/" -s "$work/upload.lua"

nginx_rps="$(awk '$1 == "nginx-static" {print $2}' "$work/results")"
printf '%-18s %12s %10s %10s %10s\n' endpoint "requests/s" "avg" "p99" "vs nginx"
while read -r name rps avg p99; do
    ratio="$(awk -v a="$rps" -v b="$nginx_rps" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')"
    printf '%-18s %12s %10s %10s %10s\n' "$name" "$rps" "$avg" "$p99" "$ratio"
done < "$work/results"
rows="$(sqlite3 "$work/bench.db" 'SELECT COUNT(*) FROM transfers' 2> /dev/null || echo '?')"
echo "uploads stored during the run: $rows" >&2
