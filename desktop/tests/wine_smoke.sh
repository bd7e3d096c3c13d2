#!/usr/bin/env bash
# Checks the cross-built Windows launcher (GUI subsystem, so no console of its own) under Wine:
# what it prints must reach a caller that redirects its streams.
#   wine_smoke.sh <korvadelo.exe> <wine prefix> verify|serve|browser
# Exit 77 (skipped) when the executable or Wine is missing.
set -u
exe=$1
export WINEPREFIX=$(realpath -m "$2")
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
  browser)
    # A stand-in msedge.exe under "C:\Program Files": the launcher must find it, pass the five
    # arguments, serve while it runs and end with its status.
    command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || { echo "sin MinGW"; exit 77; }
    wine cmd /c exit >/dev/null 2>&1  # makes sure the prefix exists
    edge="$WINEPREFIX/drive_c/Program Files/Microsoft/Edge/Application"
    mkdir -p "$edge"
    x86_64-w64-mingw32-g++-posix -O1 -mwindows -static -o "$edge/msedge.exe" \
      "$(dirname "$0")/support/standin_browser_win.cc" || exit 1
    fail=0
    for status in 0 3; do
      rm -f "$work/args" "$work/handles" "$work/go"
      port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
      STANDIN_DIR="Z:$work" STANDIN_STATUS=$status wine "$exe" -port "$port" >"$work/out" 2>"$work/err" &
      pid=$!
      for _ in $(seq 1 600); do
        [ -f "$work/handles" ] || ! kill -0 "$pid" 2>/dev/null && break
        sleep 0.1
      done
      health=$(curl -s "http://127.0.0.1:$port/__korvadelo__/health")
      touch "$work/go"
      wait "$pid"
      code=$?
      args=$(cat "$work/args" 2>/dev/null | tr -d '\r')
      first=$(sed -n 1p <<<"$args")
      profile=$(sed -n 2p <<<"$args")
      rest=$(sed -n '3,$p' <<<"$args" | tr '\n' ' ')
      [ "$first" = "--app=http://127.0.0.1:$port/" ] || { echo "--app: $first"; fail=1; }
      case $profile in
        '--user-data-dir='?':\'*'\AppData\Local\KORVADELO\Ravozarariri71\BrowserData') ;;
        *) echo "perfil: $profile"; fail=1 ;;
      esac
      [ "$rest" = "--no-first-run --disable-background-mode --window-size=1450,900 " ] ||
        { echo "resto: $rest"; fail=1; }
      [ "$(tr -d '\r' <"$work/handles" | tr '\n' ' ')" = "none none none " ] ||
        { echo "flujos: $(cat "$work/handles")"; fail=1; }
      [ "$health" = '{"application":"KORVADELO","edition":"3.9.0-zurozazezove72"}' ] ||
        { echo "salud durante la ventana: $health"; fail=1; }
      if [ $status -eq 0 ]; then
        [ $code -eq 0 ] && [ ! -s "$work/err" ] || { echo "estado $code: $(cat "$work/err")"; fail=1; }
      else
        [ $code -eq 1 ] && [ "$(cat "$work/err")" = "exit status 3" ] ||
          { echo "estado $code: $(cat "$work/err")"; fail=1; }
      fi
      # The port is free again at once: a new instance can listen on it.
      # Our executable always prints a line, served or refused; Wine on a loaded machine now and then
      # ends a fresh process before it runs at all, leaving nothing: only that case is started again.
      for _try in 1 2 3; do
        wine "$exe" -serve-only -port "$port" >"$work/again" 2>&1 &
        again=$!
        for _ in $(seq 1 300); do
          grep -q . "$work/again" || ! kill -0 "$again" 2>/dev/null && break
          sleep 0.1
        done
        grep -q . "$work/again" && break
        wait "$again" 2>/dev/null
        echo "wine terminó sin salida (intento $_try)" >&2
      done
      grep -q "^KORVADELO 3.9.0-zurozazezove72 en http://127.0.0.1:$port" "$work/again" ||
        { echo "puerto no liberado: $(cat "$work/again")"; fail=1; }
      kill "$again" 2>/dev/null
      wait "$again" 2>/dev/null
    done
    rm -rf "$WINEPREFIX/drive_c/Program Files/Microsoft"
    wineserver -k 2>/dev/null
    [ $fail -eq 0 ] && echo "korvadelo.exe con navegador sustituto: correcto"
    exit $fail
    ;;
esac
