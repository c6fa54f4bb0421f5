#!/bin/sh
# Builds the Debian package from a build folder, unpacks it without root
# (dpkg-deb -x), and checks what it holds, what it declares, that the programs
# run from the unpacked copy and that the unpacked plug-ins load in a host.
#
#   check-package.sh CPACK BUILD_FOLDER HOST_TEST VERSION
set -eu

cpack=$1 build=$2 host_test=$3 version=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/kelo-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "package test: $*" >&2
    exit 1
}

# gzip instead of xz: the same contents in a fifth of the time.
if ! "$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    fail "cpack failed"
fi

architecture=$(dpkg --print-architecture)
deb="$work/out/kelo_${version}_${architecture}.deb"
[ -f "$deb" ] || fail "no $(basename "$deb") in: $(ls "$work/out")"

# Every file in its place, and nothing else.
dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . -type f -o -type l) | sed 's|^\.||' | sort >"$work/files"
sort >"$work/expected" <<EOF
/usr/bin/kelo
/usr/bin/kelo-cli
/usr/lib/lv2/KELO.lv2/dsp.ttl
/usr/lib/lv2/KELO.lv2/libKELO.so
/usr/lib/lv2/KELO.lv2/manifest.ttl
/usr/lib/lv2/KELO.lv2/ui.ttl
/usr/lib/vst3/KELO.vst3/Contents/$(uname -m)-linux/KELO.so
/usr/share/applications/kelo.desktop
/usr/share/doc/kelo/changelog.gz
/usr/share/doc/kelo/copyright
/usr/share/icons/hicolor/scalable/apps/kelo.svg
/usr/share/man/man1/kelo-cli.1.gz
/usr/share/man/man1/kelo.1.gz
EOF
diff -u "$work/expected" "$work/files" >&2 || fail "the package holds other files than expected"

# What it declares: its name, version and architecture, and the libraries
# dpkg-shlibdeps found besides the X11 ones JUCE opens itself.
[ "$(dpkg-deb -f "$deb" Package)" = kelo ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$architecture" ] || fail "architecture"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libasound2 libfreetype6 libx11-6; do
    case "$depends" in
        *"$library"*) ;;
        *) fail "Depends lacks $library: $depends" ;;
    esac
done

# JACK is suggested, never required: the standalone opens libjack itself, only
# when the player chooses JACK.
case "$depends" in
    *jack*) fail "Depends names JACK, which the standalone only opens when chosen: $depends" ;;
esac
case "$(dpkg-deb -f "$deb" Suggests)" in
    *jackd2*) ;;
    *) fail "Suggests lacks jackd2: $(dpkg-deb -f "$deb" Suggests)" ;;
esac
if readelf -d "$work/root/usr/bin/kelo" | grep -q 'NEEDED.*libjack'; then
    fail "the standalone links libjack, so it would not start without it"
fi

# Binaries are stripped, the programs and the manual page work from the copy.
for binary in usr/bin/kelo usr/bin/kelo-cli usr/lib/lv2/KELO.lv2/libKELO.so; do
    file "$work/root/$binary" | grep -q ', stripped' || fail "$binary is not stripped"
done
"$work/root/usr/bin/kelo-cli" --version | grep -q "kelo-cli $version" || fail "kelo-cli --version"
"$work/root/usr/bin/kelo-cli" render --note 57 --seconds 0.2 --out "$work/note.wav" >/dev/null || fail "kelo-cli render"
zcat "$work/root/usr/share/man/man1/kelo-cli.1.gz" | grep -q '^\.TH KELO-CLI 1' || fail "manual page"
grep -q '^Exec=kelo$' "$work/root/usr/share/applications/kelo.desktop" || fail "desktop entry"

# The unpacked plug-ins load and play through the hosting test.
KELO_VST3_BUNDLE="$work/root/usr/lib/vst3/KELO.vst3" KELO_LV2_BUNDLE="$work/root/usr/lib/lv2/KELO.lv2" \
    "$host_test" --gtest_brief=1 || fail "the hosting test failed on the unpacked plug-ins"

ls -l "$deb" | awk '{ print "package test: " $5 " bytes" }'
