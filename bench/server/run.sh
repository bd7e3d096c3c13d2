#!/usr/bin/env bash
# Load benchmark of the launcher's HTTP server beside nginx serving the same files unpacked, in
# the same run. wrk fetches the 3D page (the largest entry, served at "/") and the entry nearest
# to 5 KB, at 1, 16 and 128 connections, in two modes:
#   plain  requests without Accept-Encoding; nginx with gzip off
#   gzip   requests with "Accept-Encoding: gzip"; nginx compressing on the fly (gzip on, its
#          default level), the launcher sending the deflate data stored in its archive
# Both servers listen on 127.0.0.1 only. Not part of the test command: it only prints figures.
#
#   bench/server/run.sh            (KORVADELO_BUILD selects the build, default build/)
#   BENCH_SECONDS=5 BENCH_CONNECTIONS="1 16" bench/server/run.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
B=$(realpath -m "${KORVADELO_BUILD:-build}")
seconds=${BENCH_SECONDS:-10}
connections=${BENCH_CONNECTIONS:-1 16 128}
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

plain_port=$(free_port)
gzip_port=$(free_port)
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
    text/css css;
    application/json json;
    image/svg+xml svg;
    text/plain txt;
  }
  root $root;
  add_header Cache-Control no-cache;
  server {
    listen 127.0.0.1:$plain_port;
    gzip off;
  }
  server {
    listen 127.0.0.1:$gzip_port;
    gzip on;
    gzip_types text/css text/javascript application/json image/svg+xml text/plain;
  }
}
CONF
nginx -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!

for _ in $(seq 1 100); do
  if grep -q . "$work/banner" && curl -sf -o /dev/null "http://127.0.0.1:$gzip_port/"; then break; fi
  sleep 0.1
done

# The large entry is the 3D page; the small one the file whose size is nearest to 5 KB.
large=""
small=$(cd "$root" && find . -type f -size +2k -size -12k -printf '%s %P\n' |
  awk '{d = $1 - 5120; if (d < 0) d = -d; print d, $2}' | sort -n | head -1 | cut -d' ' -f2)

# wrk prints latencies with their unit; the table shows milliseconds.
to_ms() {
  awk -v v="$1" 'BEGIN {
    n = v + 0; u = v; sub(/^[0-9.]+/, "", u)
    if (u == "us") n /= 1000; else if (u == "s") n *= 1000; else if (u == "m") n *= 60000
    printf "%.2f", n }'
}

# Runs wrk once; prints "requests/s p99_ms errors bytes".
measure() { # port, path, connections, mode
  local url="http://127.0.0.1:$1/$2" c=$3 header=() threads=2
  if [ "$4" = gzip ]; then header=(-H "Accept-Encoding: gzip"); fi
  if [ "$c" -lt 2 ]; then threads=1; fi
  local size
  size=$(curl -s -o /dev/null -w '%{size_download}' "${header[@]}" "$url")
  wrk -t"$threads" -c"$c" -d"${seconds}s" --latency "${header[@]}" "$url" >"$work/wrk.txt"
  local rps p99 errors
  rps=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' "$work/wrk.txt")
  p99=$(to_ms "$(awk '$1=="99%" {print $2}' "$work/wrk.txt")")
  errors=$(awk '/Socket errors:/ {gsub(/,/, ""); e = $4 + $6 + $8 + $10} /Non-2xx/ {e += $NF} END {print e + 0}' "$work/wrk.txt")
  echo "$rps $p99 $errors $size"
}

printf 'KORVADELO %s frente a nginx %s; wrk %ss por medida; %s núcleos; carga media al empezar: %s\n' \
  "$(head -1 "$work/banner" | awk '{print $2}')" "$(nginx -v 2>&1 | sed 's/.*\///')" "$seconds" \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf 'entrada pequeña: %s\n\n' "$small"
printf '%-8s %-5s %5s | %9s %9s %6s | %9s %9s %6s | %8s %8s | %s\n' \
  entrada modo conex 'KOR pet/s' 'ngx pet/s' 'ratio' 'KOR p99' 'ngx p99' 'ratio' 'KOR B' 'ngx B' 'errores KOR/ngx'
for entry in large small; do
  path=${!entry}
  label=grande
  [ "$entry" = small ] && label=pequeña
  for mode in plain gzip; do
    nport=$plain_port
    [ "$mode" = gzip ] && nport=$gzip_port
    for c in $connections; do
      read -r krps kp99 kerr ksize < <(measure "$lport" "$path" "$c" "$mode")
      read -r nrps np99 nerr nsize < <(measure "$nport" "$path" "$c" "$mode")
      printf '%-8s %-5s %5s | %9s %9s %6s | %8sms %7sms %6s | %8s %8s | %s/%s\n' \
        "$label" "$mode" "$c" "$krps" "$nrps" \
        "$(awk -v a="$krps" -v b="$nrps" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
        "$kp99" "$np99" \
        "$(awk -v a="$kp99" -v b="$np99" 'BEGIN {printf "%.3f", (b > 0 ? a / b : 0)}')" \
        "$ksize" "$nsize" "$kerr" "$nerr"
    done
  done
done
