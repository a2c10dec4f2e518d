# The Debian packages each script needs, and installing those missing.
# Sourced by the other scripts.
build_packages=(cmake g++ make libncurses-dev libcli11-dev nlohmann-json3-dev)
test_packages=("${build_packages[@]}" libgtest-dev libvterm-dev tmux groff-base lintian dpkg-dev python3-jsonschema)
# Building the Debian package (scripts/package).
package_packages=("${build_packages[@]}" dpkg-dev lintian)
# libFuzzer comes with clang's runtime libraries; the terminal writer's target
# reads the terminal database and feeds libvterm.
fuzz_packages=(cmake make clang libclang-rt-dev libncurses-dev libvterm-dev)

# Installs those of the given packages that are missing. Only root can, so
# anyone else is told what to run, and the script stops.
install_deps() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "run as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  # debconf's note that it delays configuration without apt-utils is noise.
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null \
    2> >(grep -v '^debconf: ' >&2)
}
