#!/usr/bin/env bash
# Load test of hoglet-server against nginx on the same machine, in the same run.
#
#   bench/server/run.sh [BUILD_DIR]      (BUILD_DIR defaults to build-server beside this repo's src)
#
# Installs nginx-light and wrk from Debian when missing (needs root or sudo), starts nginx with a
# throw-away config serving one small static file, hoglet-server on a fresh SQLite file, and a fresh
# PostgreSQL cluster of its own (tests/server/pg_cluster.sh, with fsync on) with three hoglet-server
# instances on it, all on loopback only. wrk runs for 10 s with 2 threads and 64 connections against
# the nginx file, GET /getTime and GET /dataTransfer_add (distinct valid uploads from a Lua script) on
# the SQLite server, and the same two on PostgreSQL through one instance and spread over three (one
# wrk per instance, the connections divided among them, their rates added). It prints requests/s and
# latency for each and the ratio to nginx. Everything it starts is stopped and its temp folder removed
# on exit. BENCH_POSTGRES=0 leaves PostgreSQL out. BENCH_BASELINE_SERVER=PATH adds the uploads of
# another hoglet-server build (e.g. one from before a change) on SQLite, measured in the same run.
#
# BENCH_SERVER=PATH runs that hoglet-server binary instead of BUILD_DIR's (to compare builds run by run).
#
# More instances stand for more machines: on a machine with 15 cores or more (or with BENCH_PIN=1) each
# PostgreSQL-backed instance runs on BENCH_INSTANCE_CORES cores of its own (default 1; taskset), wrk on
# the first three cores of the run (for every run) and PostgreSQL on all the cores left between them
# (7 of 13 by default), so one instance and three get the same CPU budget per instance and the same
# database, and the three are not slowed by competing for one set of cores. The run keeps to
# BENCH_CORES (default 2 to the last core: cores 0 and 1 stay free for the machine's other timing runs);
# nginx and the SQLite server may use all of those. Before each PostgreSQL upload run the transfers
# table is emptied and PostgreSQL checkpoints, so both runs start from the same database state.
# BENCH_PIN=0 pins nothing. BENCH_WRK_CORES and BENCH_PG_FIRST_CORE move wrk and PostgreSQL to other
# cores (e.g. BENCH_WRK_CORES=2-3 BENCH_PG_FIRST_CORE=4 gives PostgreSQL one more).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
build="${1:-$repo/build-server}"
server_bin="${BENCH_SERVER:-$build/src/server/hoglet-server}"
duration="${BENCH_DURATION:-10s}"
threads="${BENCH_THREADS:-2}"
connections="${BENCH_CONNECTIONS:-64}"
pg_instances=3
with_postgres="${BENCH_POSTGRES:-1}"
server_port="${BENCH_SERVER_PORT:-18787}"
nginx_port="${BENCH_NGINX_PORT:-18788}"
cores="$(nproc)"
instance_cores="${BENCH_INSTANCE_CORES:-1}"
pin="${BENCH_PIN:-$((cores >= 15 ? 1 : 0))}"
# The cores this run may use, as a taskset list and one by one.
run_cores="${BENCH_CORES:-$((cores >= 15 ? 2 : 0))-$((cores - 1))}"
mapfile -t allowed < <(awk -v list="$run_cores" 'BEGIN {
    n = split(list, parts, ",")
    for (i = 1; i <= n; i++) {
        if (split(parts[i], range, "-") == 2) { for (c = range[1]; c <= range[2]; c++) print c }
        else print parts[i]
    } }')
first_instance=$((${#allowed[@]} - pg_instances * instance_cores))
if [[ "$pin" == 1 ]] && { ((first_instance < 5)) || ! command -v taskset > /dev/null; }; then
    echo "BENCH_PIN=1 needs taskset and at least $((5 + pg_instances * instance_cores)) cores in BENCH_CORES" >&2
    exit 1
fi
# Cores: wrk the first three of the run, PostgreSQL from the fourth up to the instances', the instances
# the last ones, in turn; nginx and the SQLite server anywhere in the run's cores.
pin_wrk=() pin_pg=() pin_run=()
if command -v taskset > /dev/null; then pin_run=(taskset -c "$run_cores"); fi
if [[ "$pin" == 1 ]]; then
    pin_wrk=(taskset -c "${BENCH_WRK_CORES:-${allowed[0]}-${allowed[2]}}")
    pin_pg=(taskset -c "${BENCH_PG_FIRST_CORE:-${allowed[3]}}-${allowed[$((first_instance - 1))]}")
fi
pin_instance() {  # i: the taskset prefix for PostgreSQL-backed instance i (1, 2, ...)
    local from=$((first_instance + ($1 - 1) * instance_cores))
    [[ "$pin" == 1 ]] && echo "taskset -c ${allowed[$from]}-${allowed[$((from + instance_cores - 1))]}"
    return 0
}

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
pg_pids=()
baseline_pid=""
baseline_bin="${BENCH_BASELINE_SERVER:-}"
cleanup() {
    [[ -n "$baseline_pid" ]] && kill -TERM "$baseline_pid" 2> /dev/null && wait "$baseline_pid" 2> /dev/null || true
    [[ -n "$server_pid" ]] && kill -TERM "$server_pid" 2> /dev/null && wait "$server_pid" 2> /dev/null || true
    for pid in "${pg_pids[@]}"; do kill -TERM "$pid" 2> /dev/null && wait "$pid" 2> /dev/null || true; done
    [[ -n "$nginx_pid" ]] && kill -QUIT "$nginx_pid" 2> /dev/null || true
    [[ "$with_postgres" == 1 ]] && "$repo/tests/server/pg_cluster.sh" stop "$work/pg" 2> /dev/null || true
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
"${pin_run[@]}" "$server_bin" --listen "127.0.0.1:$server_port" --db "$work/bench.db" --config "$work/server.json" \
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
"${pin_run[@]}" "$nginx_bin" -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!

wait_listening() {  # OUT LOG
    for _ in $(seq 1 200); do
        if grep -q "listening on" "$1" 2> /dev/null; then return 0; fi
        sleep 0.05
    done
    echo "hoglet-server did not start:" >&2
    cat "$2" >&2
    exit 1
}
wait_listening "$work/server.out" "$work/server.log"

# PostgreSQL: one cluster, three instances on it sharing one key file.
pg_ports=()
if [[ "$with_postgres" == 1 ]]; then
    # Sized as a database server for this load would be, not as PostgreSQL's defaults for a small
    # machine: shared buffers that hold the table, and checkpoints by time rather than every 1 GB of WAL.
    PG_CLUSTER_FSYNC=on PG_CLUSTER_OPTIONS="-c shared_buffers=1GB -c wal_buffers=64MB -c max_wal_size=8GB -c checkpoint_timeout=15min" \
        "${pin_pg[@]}" "$repo/tests/server/pg_cluster.sh" start "$work/pg"
    [[ -s "$work/pg/url" ]] || { echo "PostgreSQL did not start (install postgresql)" >&2; exit 1; }
    cat > "$work/pg.json" << JSON
{"threads": $((connections + 4)), "upload_throttle": {"max_uploads": 1000000000},
 "max_stored_saves": 1000000000, "max_connections_per_address": $((connections + 16)),
 "db": "$(cat "$work/pg/url")", "secret_file": "$work/pg.key"}
JSON
    for i in $(seq 1 "$pg_instances"); do
        port=$((server_port + 2 + i))
        read -r -a pin_this <<< "$(pin_instance "$i")"
        "${pin_this[@]}" "$server_bin" --listen "127.0.0.1:$port" --config "$work/pg.json" \
            > "$work/pg$i.out" 2> "$work/pg$i.log" &
        pg_pids+=($!)
        pg_ports+=("$port")
        wait_listening "$work/pg$i.out" "$work/pg$i.log"  # the first creates key and schema
    done
fi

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

# wrk's figures in milliseconds.
to_ms() {
    awk -v t="$1" 'BEGIN { v = t + 0; if (t ~ /us$/) v /= 1000; else if (t ~ /ms$/) v += 0; else if (t ~ /s$/) v *= 1000; printf "%.2fms", v }'
}

run_wrk() {  # name "url ..." [script args]: one wrk per url at once, the connections divided among them
    local name="$1"
    read -r -a urls <<< "$2"
    shift 2
    local n=${#urls[@]} i=0
    local each_connections=$(((connections + n - 1) / n))
    local each_threads=$(((threads + n - 1) / n))
    local wrk_pids=()
    for url in "${urls[@]}"; do
        "${pin_wrk[@]}" wrk -t "$each_threads" -c "$each_connections" -d "$duration" --latency "$@" "$url" \
            > "$work/wrk.$i" &
        wrk_pids+=($!)
        i=$((i + 1))
    done
    wait "${wrk_pids[@]}"
    local rps=0 avg="" p99="" errors=""
    for i in $(seq 0 $((n - 1))); do
        local out
        out="$(cat "$work/wrk.$i")"
        rps="$(awk -v a="$rps" -v b="$(awk '/^Requests\/sec:/ {print $2}' <<< "$out")" 'BEGIN { printf "%.2f", a + b }')"
        # Over several wrk runs: the worst average and the worst p99 stand for the whole.
        local a p
        a="$(to_ms "$(awk '/^ +Latency/ {print $2; exit}' <<< "$out")")"
        p="$(to_ms "$(awk '/^ +99%/ {print $2}' <<< "$out")")"
        avg="$(awk -v a="${a%ms}" -v b="${avg%ms}" 'BEGIN { printf "%.2fms", (b == "" || a + 0 > b + 0) ? a : b }')"
        p99="$(awk -v a="${p%ms}" -v b="${p99%ms}" 'BEGIN { printf "%.2fms", (b == "" || a + 0 > b + 0) ? a : b }')"
        errors+="$(grep -E 'Non-2xx|Socket errors' <<< "$out" | tr '\n' ' ' || true)"
    done
    printf '%s %s %s %s\n' "$name" "$rps" "$avg" "$p99" >> "$work/results"
    [[ -n "$errors" ]] && echo "  $name: $errors" >&2
    return 0
}

# An empty transfers table and a fresh PostgreSQL checkpoint: otherwise the later run pays for the
# earlier one's rows and for the full-page writes after a checkpoint it triggered.
fresh_pg() {
    psql -q -d "$(cat "$work/pg/url")" -c "TRUNCATE transfers" -c "CHECKPOINT" > /dev/null
}

echo "wrk: $threads threads, $connections connections, $duration each; loopback only" >&2
if [[ "$pin" == 1 ]]; then
    echo "pinned: wrk on cores ${BENCH_WRK_CORES:-${allowed[0]}-${allowed[2]}}," \
        "PostgreSQL on ${BENCH_PG_FIRST_CORE:-${allowed[3]}}-${allowed[$((first_instance - 1))]}," \
        "its instances on $instance_cores core(s) each from ${allowed[$first_instance]}; the rest on $run_cores" >&2
fi
run_wrk nginx-static "http://127.0.0.1:$nginx_port/time.json"
run_wrk getTime "http://127.0.0.1:$server_port/getTime"
run_wrk dataTransfer_add "http://127.0.0.1:$server_port/" -s "$work/upload.lua"
if [[ -n "$baseline_bin" ]]; then
    "${pin_run[@]}" "$baseline_bin" --listen "127.0.0.1:$((server_port + 2))" --db "$work/baseline.db" --config "$work/server.json" \
        > "$work/baseline.out" 2> "$work/baseline.log" &
    baseline_pid=$!
    wait_listening "$work/baseline.out" "$work/baseline.log"
    run_wrk dataTransfer_add-baseline "http://127.0.0.1:$((server_port + 2))/" -s "$work/upload.lua"
fi
if [[ "$with_postgres" == 1 ]]; then
    all_pg=""
    for port in "${pg_ports[@]}"; do all_pg+="http://127.0.0.1:$port/getTime "; done
    run_wrk "getTime-pg-x1" "http://127.0.0.1:${pg_ports[0]}/getTime"
    run_wrk "getTime-pg-x$pg_instances" "$all_pg"
    all_pg=""
    for port in "${pg_ports[@]}"; do all_pg+="http://127.0.0.1:$port/ "; done
    fresh_pg
    run_wrk "dataTransfer_add-pg-x1" "http://127.0.0.1:${pg_ports[0]}/" -s "$work/upload.lua"
    fresh_pg
    run_wrk "dataTransfer_add-pg-x$pg_instances" "$all_pg" -s "$work/upload.lua"
fi

nginx_rps="$(awk '$1 == "nginx-static" {print $2}' "$work/results")"
printf '%-24s %12s %10s %10s %10s\n' endpoint "requests/s" "avg" "p99" "vs nginx"
while read -r name rps avg p99; do
    ratio="$(awk -v a="$rps" -v b="$nginx_rps" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')"
    printf '%-24s %12s %10s %10s %10s\n' "$name" "$rps" "$avg" "$p99" "$ratio"
done < "$work/results"
rows="$(sqlite3 "$work/bench.db" 'SELECT COUNT(*) FROM transfers' 2> /dev/null || echo '?')"
echo "uploads stored during the run: $rows (SQLite)" >&2
