# Sourced by test.sh and run.sh: installs the Debian packages the build needs. The X server
# and its tools (xwd, xwdtopnm, xdotool) serve the test of the real window.
KORVO_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev qt6-base-dev qt6-svg-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev fonts-liberation fontconfig time python3
  desktop-file-utils groff-base xvfb xauth x11-apps netpbm xdotool)

korvo_install_packages() {
  local missing=()
  for p in "${KORVO_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}"
}
