#!/usr/bin/env bash
# Installs the Debian packages the browser build's tests need, only those missing: headless Chromium,
# driven over its DevTools protocol by tests/web/cdp.py, which runs under Debian's own python3 with its
# websockets module. (scripts/web-deps.sh installs the compiler itself.)
# Root uses apt-get directly; anyone else goes through sudo.
set -euo pipefail

packages=(python3 python3-websockets chromium)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "web-setup: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
