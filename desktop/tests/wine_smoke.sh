#!/usr/bin/env bash
# Checks the cross-built Windows launcher (GUI subsystem, so no console of its own) under Wine:
# what it prints must reach a caller that redirects its streams.
#   wine_smoke.sh <korvadelo.exe> <wine prefix> verify|serve
# Exit 77 (skipped) when the executable or Wine is missing.
set -u
exe=$1
export WINEPREFIX=$2
export WINEDEBUG=-all
mode=$3
[ -f "$exe" ] || { echo "no hay $exe"; exit 77; }
command -v wine >/dev/null 2>&1 || { echo "no hay wine"; exit 77; }
mkdir -p "$WINEPREFIX"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
report='{"assets":true,"edition":"3.9.0-zurozazezove72","offline2d3d":true}'

case $mode in
  verify)
    # Through a pipe, then with a bad port (checked before anything else).
    timeout 300 wine "$exe" -verify >"$work/out" 2>"$work/err"
    status=$?
    printf '%s\n' "$report" >"$work/expected"
    if [ $status -ne 0 ] || ! cmp -s "$work/out" "$work/expected"; then
      echo "-verify: estado $status, salida:"; od -c "$work/out" | head; cat "$work/err"; exit 1
    fi
    timeout 120 wine "$exe" -verify -port 80 >"$work/out" 2>"$work/err"
    status=$?
    if [ $status -ne 1 ] || ! grep -qx 'puerto no válido' "$work/err"; then
      echo "-port 80: estado $status"; cat "$work/err"; exit 1
    fi
    echo "korvadelo.exe -verify: correcto"
    ;;
  serve)
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
    wine "$exe" -serve-only -port "$port" >"$work/banner" 2>"$work/serve-err" &
    pid=$!
    stop() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; wineserver -k 2>/dev/null; }
    for _ in $(seq 1 600); do
      grep -q . "$work/banner" 2>/dev/null && break
      sleep 0.1
    done
    expected="KORVADELO 3.9.0-zurozazezove72 en http://127.0.0.1:$port"
    if [ "$(head -1 "$work/banner")" != "$expected" ]; then
      echo "sin rótulo: $(cat "$work/banner") $(cat "$work/serve-err")"; stop; exit 1
    fi
    health=$(curl -s "http://127.0.0.1:$port/__korvadelo__/health")
    gate=$(curl -s -o /dev/null -w '%{http_code}' -H "Host: localhost:$port" "http://127.0.0.1:$port/")
    page=$(curl -s -o /dev/null -w '%{http_code} %{content_type}' "http://127.0.0.1:$port/")
    timeout 120 wine "$exe" -serve-only -port "$port" >"$work/out2" 2>"$work/err2"
    busy=$?
    stop
    fail=0
    [ "$health" = '{"application":"KORVADELO","edition":"3.9.0-zurozazezove72"}' ] ||
      { echo "salud: $health"; fail=1; }
    [ "$gate" = 403 ] || { echo "host ajeno: $gate"; fail=1; }
    [ "$page" = "200 text/html; charset=utf-8" ] || { echo "página: $page"; fail=1; }
    if [ $busy -ne 1 ] || ! grep -q "^KORVADELO no puede abrir 127.0.0.1:$port; cierra otra instancia antes de volver a abrir: listen tcp 127.0.0.1:$port: bind: " "$work/err2"; then
      echo "puerto ocupado: estado $busy, $(cat "$work/err2")"; fail=1
    fi
    [ $fail -eq 0 ] && echo "korvadelo.exe -serve-only: correcto"
    exit $fail
    ;;
esac
