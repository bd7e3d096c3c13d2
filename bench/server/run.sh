#!/usr/bin/env bash
# Load benchmark of the launcher's HTTP server beside nginx serving the same files unpacked.
# Both listen on 127.0.0.1 only; wrk fetches a small and a large entry of the real web archive
# (the 2D page's coordination script and the 3D page) and the figures are printed side by side.
# Not part of the test command: it only prints figures.
#
#   bench/server/run.sh            (KORVADELO_BUILD selects the build, default build/)
#   BENCH_SECONDS=5 BENCH_CONNECTIONS=32 bench/server/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
B=$(realpath -m "${KORVADELO_BUILD:-build}")
seconds=${BENCH_SECONDS:-10}
connections=${BENCH_CONNECTIONS:-16}
launcher="$B/desktop/korvadelo"
root="$B/web"

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=()
command -v wrk >/dev/null 2>&1 || missing+=(wrk)
command -v nginx >/dev/null 2>&1 || missing+=(nginx-light)
if [ "${#missing[@]}" -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
if [ ! -x "$launcher" ] || [ ! -d "$root" ]; then
  echo "Falta la construcción en $B: ejecuta scripts/build.sh" >&2
  exit 1
fi

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

work=$(mktemp -d)
launcher_pid=""
nginx_pid=""
cleanup() {
  set +e  # a server ended by the signal reports a failure status, which must not stop cleaning
  for pid in $launcher_pid $nginx_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

lport=$(free_port)
"$launcher" -serve-only -port "$lport" >"$work/banner" 2>"$work/launcher.err" &
launcher_pid=$!

nport=$(free_port)
user_line=""
if [ "$(id -u)" -eq 0 ]; then user_line="user root;"; fi
cat >"$work/nginx.conf" <<CONF
$user_line
daemon off;
worker_processes 2;
pid $work/nginx.pid;
error_log $work/nginx.err;
events { worker_connections 1024; }
http {
  access_log off;
  sendfile on;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  types {
    text/html html;
    text/javascript js;
  }
  server {
    listen 127.0.0.1:$nport;
    root $root;
    add_header Cache-Control no-cache;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!

for _ in $(seq 1 100); do
  if grep -q . "$work/banner" && curl -sf -o /dev/null "http://127.0.0.1:$nport/"; then break; fi
  sleep 0.1
done

small="ulmacad/editor/coordination-live71.js"
large=""  # "/": the 3D page, served as the directory index
printf 'KORVADELO %s; nginx %s; wrk %ss, %s conexiones, 2 hilos\n' \
  "$(head -1 "$work/banner" | awk '{print $2}')" "$(nginx -v 2>&1 | sed 's/.*\///')" "$seconds" "$connections"
printf '%-10s %-8s %10s %10s %9s %9s %9s %9s\n' servidor entrada bytes 'peticiones/s' p50 p75 p90 p99

run() { # name, port, entry path, label
  local url="http://127.0.0.1:$2/$3"
  local size
  size=$(curl -s -o /dev/null -w '%{size_download}' "$url")
  wrk -t2 -c"$connections" -d"${seconds}s" --latency "$url" >"$work/wrk.txt"
  local rps p50 p75 p90 p99
  rps=$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk.txt")
  p50=$(awk '$1=="50%" {print $2}' "$work/wrk.txt")
  p75=$(awk '$1=="75%" {print $2}' "$work/wrk.txt")
  p90=$(awk '$1=="90%" {print $2}' "$work/wrk.txt")
  p99=$(awk '$1=="99%" {print $2}' "$work/wrk.txt")
  printf '%-10s %-8s %10s %12s %9s %9s %9s %9s\n' "$1" "$4" "$size" "$rps" "$p50" "$p75" "$p90" "$p99"
  if grep -q 'Non-2xx\|Socket errors' "$work/wrk.txt"; then grep 'Non-2xx\|Socket errors' "$work/wrk.txt"; fi
}

run korvadelo "$lport" "$small" pequeña
run nginx "$nport" "$small" pequeña
run korvadelo "$lport" "$large" grande
run nginx "$nport" "$large" grande
