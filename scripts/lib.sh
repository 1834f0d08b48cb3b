# Shared by the README's commands: install what is missing, then configure and build.
set -euo pipefail
VANTAMSG_SRC=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
VANTAMSG_BUILD=${VANTAMSG_BUILD:-$VANTAMSG_SRC/build}

# Debian packages the build and the tests need (the third line from the end: a headless Wayland
# compositor with XWayland, Qt's Wayland platform and xwininfo, for the Wayland session's
# tests; the line before the last: a virtual X display and the accessibility bus with its Python
# reader, for the screen reader's tests; the last: Debian's checks of the package, its manual
# pages, its AppStream file and menu entries); the demo adds its own.
VANTAMSG_PACKAGES=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgtest-dev
  libsqlite3-dev
  fonts-dejavu-core fonts-liberation
  libbenchmark-dev dbus dbus-bin poppler-utils clang libclang-rt-dev
  dpkg-dev binutils libcanberra-dev libxcb1-dev
  weston xwayland qt6-wayland x11-utils
  xvfb at-spi2-core python3-pyatspi openbox
  lintian mandoc appstream desktop-file-utils)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
}

# Everything, or only the targets given.
build_suite() {
  cmake -S "$VANTAMSG_SRC" -B "$VANTAMSG_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$VANTAMSG_BUILD" -j "$(nproc)" ${1:+--target "$@"}
}
