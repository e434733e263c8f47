#!/usr/bin/env bash
# Builds the application and runs it against the stand-in service on loopback, in a fresh sandbox.
# Usage: scripts/run.sh [zorbe options...]   (for instance --script FILE)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default
bin=build/default
sandbox=$(mktemp -d -t zorbe-sandbox.XXXXXX)
standin_pid=
cleanup() { [ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null; rm -rf "$sandbox"; }
trap cleanup EXIT
args=(--root "$sandbox")
if [ -x "$bin/shell/zorbe-standin" ]; then
  port_file="$sandbox/standin.port"
  "$bin/shell/zorbe-standin" --port 0 --port-file "$port_file" --bank standin/bank --data "$sandbox/standin" &
  standin_pid=$!
  for _ in $(seq 100); do [ -s "$port_file" ] && break; sleep 0.05; done
  args+=(--service "http://127.0.0.1:$(cat "$port_file")")
fi
"$bin/shell/zorbe" "${args[@]}" "$@"
