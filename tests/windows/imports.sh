#!/usr/bin/env bash
# intro.exe stands alone: a 64-bit GUI program (no console window) whose every import is one of
# Windows' own DLLs below, so nothing (no SDL2.dll, no libstdc++, libgcc or winpthread DLL) has
# to travel with it. Its assets are inside: the music's and the logo's bytes are in the file.
#   imports.sh build-windows/intro.exe
set -u
exe=${1:?intro.exe}
fail() { echo "FAIL: $*" >&2; exit 1; }
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || fail "$objdump is not installed (scripts/setup.sh installs it)"
[ -f "$exe" ] || fail "no $exe"

allowed="advapi32.dll cfgmgr32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll
opengl32.dll setupapi.dll shell32.dll user32.dll version.dll winmm.dll"
headers=$("$objdump" -p "$exe") || fail "$objdump cannot read $exe"
grep -q "^Magic.*020b" <<<"$headers" || fail "not a PE32+ (64-bit) program"
grep -q "^Subsystem.*(Windows GUI)" <<<"$headers" || fail "not a GUI program: $(grep ^Subsystem <<<"$headers")"
mapfile -t imported < <(sed -n 's/^\tDLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort -u)
[ ${#imported[@]} -gt 0 ] || fail "no imports found"
for dll in "${imported[@]}"; do
  grep -qw -- "$dll" <<<"$allowed" || fail "imports $dll, which is not one of Windows' own DLLs"
done
echo "imports: ${imported[*]}"

# The compiled-in files: the first and last 64 bytes of two of them are in the program.
root=$(cd "$(dirname "$0")/../.." && pwd)
hex=$(mktemp)
trap 'rm -f "$hex"' EXIT
od -An -tx1 -v "$exe" | tr -d ' \n' >"$hex"
for asset in eggi2.ogg qdx_logo_ok2.png sun.png; do
  for part in "head -c 64" "tail -c 64"; do
    needle=$($part "$root/assets/$asset" | od -An -tx1 | tr -d ' \n')
    grep -qF "$needle" "$hex" || fail "$asset is not inside $exe"
  done
done
echo "assets inside: yes"
