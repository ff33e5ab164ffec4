#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with.
# Idempotent: prints nothing and touches nothing when every package is there;
# runs `apt-get update` only when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev            # fuzz targets (libFuzzer) and sanitizer runtimes
  libgtest-dev libgmock-dev libbenchmark-dev
  libplist-dev                        # sprite-frame and data plists of the stand-in engine; the runner's hall settings
  libasio-dev                         # event loop of the development hall's servers
  libcurl4-openssl-dev                # HTTP fetching
  rapidjson-dev                       # JSON documents (the client's update configuration and rankings, hall configuration)
  nlohmann-json3-dev                  # the development hall's JSON answers
  libmicrohttpd-dev                   # the development hall's HTTP server
  libcpp-httplib-dev                  # HTTP clients and test servers in tests
  libsqlite3-dev libsodium-dev        # the development hall's store and password hashing
  libssl-dev                          # MD5 oracle in tests, HTTPS test server
  openjdk-17-jdk-headless             # the host-bridge test under a real JVM
  python3-pil                         # the stand-in art generator (captions in fonts-noto-cjk)
  python3                             # the IP location file's generator (standard library only)
  libsdl2-dev                         # the desktop runner's window (--window)
  xvfb                                # the window's tests: a private X server
  libx11-dev libxtst-dev              # the window's tests: clicks, keys and pixels through the X server
  libcairo2-dev libpango1.0-dev       # the software renderer: painting and text layout
  libpixman-1-dev                     # the renderer's direct composites of unturned sprites
  libpng-dev libjpeg-dev zlib1g-dev   # texture pixels: PNG, JPEG and the zlib of ".pvr.ccz"
  fonts-noto-cjk                      # the CJK font every label is drawn in
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
((${#missing[@]} == 0)) && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
