# Installs the Debian packages the build needs, only those missing.
# Sourced by the other scripts.
# clang and its runtime libraries carry libFuzzer (scripts/fuzz).
deps_packages=(cmake g++ make libgtest-dev libncurses-dev tmux clang libclang-rt-dev)

install_deps() {
  local missing=()
  for package in "${deps_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}
