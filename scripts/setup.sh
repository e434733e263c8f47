#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and the npm packages of the browser
# tests of the question pages (tests/pages). Safe to run again: only what is missing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  libsqlite3-dev sqlite3 libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev
  libqrencode-dev libzbar-dev libicu-dev libsodium-dev libspdlog-dev libfmt-dev
  libpng-dev libgif-dev libplist-dev libturbojpeg0-dev libjpeg-dev libgtest-dev libgmock-dev libbenchmark-dev
  libfreetype-dev fonts-wqy-microhei tzdata chromium clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node and npm run the browser tests; a machine that has them from elsewhere keeps its own.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

if ((${#missing[@]})); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "${missing[@]}"
fi

# The browser tests' npm packages, exactly as the lockfile pins them (node_modules is not tracked).
pages=tests/pages
if [ ! -f "$pages/node_modules/.package-lock.json" ] ||
  [ "$pages/package-lock.json" -nt "$pages/node_modules/.package-lock.json" ]; then
  (cd "$pages" && npm ci --no-audit --no-fund --loglevel=error)
fi
