# Shared by ./run and ./test: installs missing Debian packages and builds the tree.
# Sourced, not run.

KALVET_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KALVET_BUILD=${KALVET_BUILD:-$KALVET_ROOT/build}
KALVET_PACKAGES=(cmake ninja-build g++ ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libpcre2-dev qt6-base-dev qt6-qpa-plugins qt6-translations-l10n tango-icon-theme
  fonts-liberation2 libqscintilla2-qt6-dev)

kalvet_install_missing() {
    local missing=() pkg
    for pkg in "${KALVET_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

kalvet_build() {
    local werror=OFF
    [ "${KALVET_WERROR:-0}" = 1 ] && werror=ON
    # Compiler cache keyed on paths relative to the checkout, so that clones share it.
    local launcher=()
    if command -v ccache >/dev/null; then
        export CCACHE_BASEDIR="$KALVET_ROOT" CCACHE_NOHASHDIR=1
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$KALVET_ROOT" -B "$KALVET_BUILD" -G Ninja -DKALVET_WERROR=$werror "${launcher[@]}" \
        "$@" >/dev/null
    cmake --build "$KALVET_BUILD"
}
