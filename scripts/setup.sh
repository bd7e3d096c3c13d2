#!/usr/bin/env bash
# Installs what the build and the tests need and is missing; quick when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake make g++ pkg-config zlib1g-dev nlohmann-json3-dev libgtest-dev
  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64 wine
  chromium clang-format python3 curl
  clang libclang-rt-14-dev
  fonts-liberation fonts-dejavu-core
  libjpeg-turbo-progs librsvg2-bin
  python3-ezdxf poppler-utils
  assimp-utils libxml2-utils
  emscripten node-acorn
)
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Instalando paquetes: ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# npm ci only when the installed tree does not match the committed lock.
if ! cmp -s package-lock.json node_modules/.korvadelo-lock 2>/dev/null; then
  npm ci --no-audit --no-fund
  cp package-lock.json node_modules/.korvadelo-lock
fi
