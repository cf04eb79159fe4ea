# Shared by run.sh and test.sh: installs what is missing and builds.

QW_PACKAGES=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev
  libsqlite3-dev libacl1-dev
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  fonts-noto-cjk xvfb xauth procps imagemagick sox faketime
  e2fsprogs exfat-fuse exfatprogs
)

qw_install_packages() {
  local missing=()
  local package
  for package in "${QW_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  # Another installation (unattended upgrades, say) may hold the package
  # manager's lock: wait for it, up to ten minutes, instead of failing.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  apt-get "${wait_for_lock[@]}" update -qq
  DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y --no-install-recommends "${missing[@]}"
}

# qw_build <build dir> [target]: the whole build, or only the target given.
qw_build() {
  local dir=$1 target=${2:-all}
  cmake -S . -B "$dir" -G Ninja
  cmake --build "$dir" --parallel "$(nproc)" --target "$target"
}
