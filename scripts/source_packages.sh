# Sourced by the scripts that build the intro's libraries from Debian's source packages
# (windows-deps.sh, web-deps.sh, fuzz.sh). The sources come through apt-get with a private
# configuration kept in the caller's work folder (the machine's own apt sources stay as they are);
# apt checks every downloaded file against the signed index. A built prefix holds the key it was
# built for, and is reused while the key stays the same.

# source_packages_of ARRAY DEV-PACKAGE...: sets ARRAY to the source package and version of each
# installed package, as "name=version".
source_packages_of() {
  local -n into=$1
  local p
  shift
  into=()
  for p in "$@"; do
    into+=("$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p")")
  done
}

# prefix_up_to_date PREFIX KEY: whether PREFIX was built for KEY.
prefix_up_to_date() {
  [ -f "$1/.key" ] && [ "$(cat "$1/.key")" = "$2" ]
}

# prefix_built PREFIX KEY: marks PREFIX as built for KEY.
prefix_built() {
  printf '%s\n' "$2" >"$1/.key"
}

# fetch_source_packages WHO WORK NAME=VERSION...: downloads each source package into WORK/src and
# unpacks it there. Where the archive (or its mirror here) no longer carries the version (a
# security update superseded it since the -dev package was installed, or the security archive's
# files are not served), the newest version that downloads, with a note that starts with WHO.
# Logs go to WORK; exits when a package cannot be downloaded at all.
fetch_source_packages() {
  local who=$1 work=$2
  shift 2
  mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
  # The machine's Debian sources as deb-src entries, in a configuration of our own.
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources.list.d/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$work/apt/sources.list.d/one-line.list"
  fi
  : >"$work/apt/empty.list"
  # With lists and cache of its own, apt takes none of the machine's package locks here: another apt
  # at work elsewhere does not hold it up. The timeout covers anything that would still lock.
  local apt_opts=(-q -o Dir::Etc::SourceList="$work/apt/empty.list" -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
    -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o APT::Sandbox::User=root
    -o DPkg::Lock::Timeout=1800)
  apt-get "${apt_opts[@]}" update >"$work/apt-update.log"
  local s name version versions got v
  for s in "$@"; do
    name=${s%%=*} version=${s#*=}
    mapfile -t versions < <(apt-cache "${apt_opts[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)
    got=
    for v in "$version" "${versions[@]}"; do
      if (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "$name=$v" >>"$work/apt-source.log" 2>&1); then
        got=$v
        break
      fi
    done
    [ -n "$got" ] || { echo "$who: no version of $name could be downloaded (see $work/apt-source.log)" >&2; exit 1; }
    [ "$got" = "$version" ] || echo "$who: $name $version is not in the archive; built $got instead"
  done
  local dsc
  for dsc in "$work"/src/*.dsc; do
    (cd "$work/src" && dpkg-source -x "$dsc" >>"$work/dpkg-source.log" 2>&1)
  done
}

# source_dir WORK NAME: the unpacked source folder of package NAME.
source_dir() {
  find "$1/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1
}
