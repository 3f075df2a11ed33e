#!/bin/sh
# QVP tools server against redis on the same machine, in the same run.
# Needs the Debian packages redis-server and redis-tools (bench only).
# Usage: bench/servers/run_bench.sh [requests]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
N=${1:-50000}
BENCH="$ROOT/build/bench/servers/bench_servers"
cmake --build "$ROOT/build" --target bench_servers >/dev/null
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
redis-server --bind 127.0.0.1 --port "$PORT" --save "" --appendonly no --daemonize no >/dev/null &
REDIS=$!
trap 'kill $REDIS 2>/dev/null; wait $REDIS 2>/dev/null || true' EXIT
for _ in $(seq 50); do redis-cli -h 127.0.0.1 -p "$PORT" ping >/dev/null 2>&1 && break; sleep 0.1; done
redis_rate() { # $1 test, $2 pipeline depth
    redis-benchmark -h 127.0.0.1 -p "$PORT" -c 1 -n "$N" -P "$2" -t "$1" --csv | tail -n 1 | cut -d, -f2 | tr -d '"'
}
R_GET1=$(redis_rate get 1); R_SET1=$(redis_rate set 1)
R_GET16=$(redis_rate get 16); R_SET16=$(redis_rate set 16)
OUT=$("$BENCH" "$N")
echo "$OUT"
q() { echo "$OUT" | awk -v k="$1" '$1==k {print $2}'; }
ratio() { python3 -c "print('%.2f' % ($1 / $2))"; }
printf '%-22s %12s %12s %8s\n' case qvp redis qvp/redis
printf '%-22s %12s %12s %8s\n' get_unpipelined "$(q qvp_get_unpipelined)" "$R_GET1" "$(ratio "$(q qvp_get_unpipelined)" "$R_GET1")"
printf '%-22s %12s %12s %8s\n' set_unpipelined "$(q qvp_set_unpipelined)" "$R_SET1" "$(ratio "$(q qvp_set_unpipelined)" "$R_SET1")"
printf '%-22s %12s %12s %8s\n' get_pipelined16 "$(q qvp_get_pipelined16)" "$R_GET16" "$(ratio "$(q qvp_get_pipelined16)" "$R_GET16")"
printf '%-22s %12s %12s %8s\n' set_pipelined16 "$(q qvp_set_pipelined16)" "$R_SET16" "$(ratio "$(q qvp_set_pipelined16)" "$R_SET16")"
