#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent and non-interactive: packages already present are not fetched again.
#   scripts/deps.sh           what building and testing need
#   scripts/deps.sh --bench   the same, plus what the benchmarks read and run
#                             against: the corpus, a web server and wget
#   scripts/deps.sh --install-check
#                             the same, plus what scripts/try-install.sh needs
#                             to make a fresh Debian root (debootstrap)
#   scripts/deps.sh --office  the same, plus LibreOffice's spreadsheet without a
#                             screen, to open exported workbooks by hand
#                             (soffice --headless --convert-to csv FILE.xls);
#                             no test needs it, and CI does not install it
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libcurl4-openssl-dev libssl-dev zlib1g-dev ca-certificates libidn2-dev libxxhash-dev
    libpcre2-dev
    libsqlite3-dev
    libsecret-1-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcpp-httplib-dev
    nghttp2-server zstd brotli
    libxlsxwriter-dev nlohmann-json3-dev
    python3 python3-xlrd python3-openpyxl
    lintian dpkg-dev file
    clang libclang-rt-14-dev
    qt6-base-dev qt6-svg-dev qt6-translations-l10n libgl-dev
    xvfb xauth x11-utils fonts-dejavu-core
)

# With --bench, also the real pages the benchmarks measure on, the server
# that serves them and the crawler they are compared with.
if [ "${1:-}" = "--bench" ]; then
    packages+=(python3.11-doc nginx-light wget time bc procps)
fi
if [ "${1:-}" = "--install-check" ]; then
    packages+=(debootstrap)
fi

# With --office, a second reader of the workbooks besides the tests' xlrd.
if [ "${1:-}" = "--office" ]; then
    packages+=(libreoffice-calc-nogui)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi

echo "deps: installing ${#missing[@]} packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
echo "deps: reading the package lists"
"${sudo_cmd[@]}" apt-get update -qq
# One level of quiet keeps apt's own progress: a line per package fetched,
# unpacked and set up.
echo "deps: downloading and installing (the first time takes a few minutes)"
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "deps: done"
