# Installs the Debian packages the build, the tests and the viewer need, when any is missing.
# Sourced by run.sh and test.sh.
ondalis_install_deps() {
    local packages=(cmake g++ ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
                    qt6-base-dev libx11-dev xvfb xauth fonts-nanum poppler-utils
                    libcli11-dev nlohmann-json3-dev qt6-svg-dev libuchardet-dev
                    clang-14 libclang-rt-14-dev llvm-14
                    pybind11-dev python3-dev python3-numpy python3-pytest python3-pandas help2man dpkg-dev
                    chromium libsqlite3-dev python3-dask python3-distributed)
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

ondalis_jobs() {
    nproc 2>/dev/null || echo 2
}
