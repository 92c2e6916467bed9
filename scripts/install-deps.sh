#!/bin/sh
# Installs what building gwqvx needs on Debian 12, when it is missing.
#   scripts/install-deps.sh           library, tests and tool
#   scripts/install-deps.sh --cross   also the 32-bit Windows cross compiler
#   scripts/install-deps.sh --fuzz    also clang's fuzzing runtime
#   scripts/install-deps.sh --wine    also wine with its 32-bit half, to run
#                                     the DLL's host test
#   scripts/install-deps.sh --desktop also the desktop's programs that the
#                                     MIME type, thumbnailer entry and
#                                     gdk-pixbuf loader are checked with
#   scripts/install-deps.sh --eog     also Xvfb, GNOME's image viewer and
#                                     ImageMagick, for scripts/show-desktop.sh
#   scripts/install-deps.sh --docs    also doxygen, for the API reference
#   scripts/install-deps.sh --ora     also Krita (with a virtual X server and
#                                     its Python scripting) and MyPaint, which
#                                     open the tool's OpenRaster files in CI
#   scripts/install-deps.sh --python  also Debian's Python with what the gwqvx
#                                     package, its tests and examples need
# Runs apt-get as root or through password-less sudo; otherwise prints the
# command to run and fails.
set -eu

packages="cmake make g++ pkg-config zlib1g-dev libdeflate-dev libgtest-dev libgmock-dev libpng-dev libjpeg62-turbo-dev libtiff-dev libexif-dev libjsoncpp-dev pngcheck exiv2 python3-pil libzip-dev"
for option in "$@"; do
    case "$option" in
    --cross) packages="$packages g++-mingw-w64-i686 libz-mingw-w64-dev" ;;
    --fuzz) packages="$packages clang libclang-rt-14-dev" ;;
    --bench) packages="$packages libbenchmark-dev" ;;
    --docs) packages="$packages doxygen" ;;
    --wine) packages="$packages wine wine64 wine32:i386" ;;
    --desktop) packages="$packages libgdk-pixbuf-2.0-dev libgdk-pixbuf2.0-bin gir1.2-gdkpixbuf-2.0 python3-gi shared-mime-info libglib2.0-bin tumbler dbus-daemon" ;;
    --eog) packages="$packages xvfb eog imagemagick dbus-daemon" ;;
    --ora) packages="$packages krita xvfb xauth python3-pyqt5 mypaint python3-numpy" ;;
    --python) packages="$packages python3 python3-dev python3-venv python3-setuptools python3-wheel python3-build python3-numpy python3-pil python3-pytest python3-dask python3-distributed pybind11-dev" ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
    esac
done

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

# The 32-bit half of wine is an i386 package.
add_i386=""
case "$missing" in
*:i386*) dpkg --print-foreign-architectures | grep -qx i386 || add_i386=1 ;;
esac

if [ "$(id -u)" -eq 0 ]; then
    run=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    run="sudo"
else
    echo "gwqvx needs these packages:$missing" >&2
    echo "Install them with:" >&2
    [ -n "$add_i386" ] && echo "  sudo dpkg --add-architecture i386 && sudo apt-get update" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi

echo "Installing:$missing"
if [ -n "$add_i386" ]; then
    $run dpkg --add-architecture i386
fi
$run env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
