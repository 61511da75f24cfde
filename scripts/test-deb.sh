#!/bin/sh
# Builds the Debian package, checks it with desktop-file-validate, appstreamcli
# and lintian, installs it into this machine with apt-get, uses the installed
# calculator (batch mode, the window under Xvfb, man -w), then removes and
# purges it and finds none of its files left. Needs root (CI's throw-away
# machine); a quillix package installed before is purged first.
set -eu
cd "$(dirname "$0")/.."

./scripts/build-deb.sh
set -- build-deb/quillix_*.deb
[ $# -eq 1 ] || { echo "test-deb: expected one package, found: $*" >&2; exit 1; }
DEB=$1

WORK=$(mktemp -d)
cleanup() {
  if [ -n "${WINDOW_PID:-}" ]; then kill "$WINDOW_PID" 2> /dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "test-deb: $*" >&2
  exit 1
}

echo "== the validators"
dpkg-deb -x "$DEB" "$WORK/root"
desktop-file-validate "$WORK/root/usr/share/applications/example.quillix.Quillix.desktop"
# Any warning fails.
appstreamcli validate --no-net \
  "$WORK/root/usr/share/metainfo/example.quillix.Quillix.metainfo.xml"
lintian --fail-on error --display-info "$DEB"

echo "== the package's files"
# Files (and symbolic links) of the package, and its folders no other
# package had before it came: all must be gone after the purge.
dpkg-deb --fsys-tarfile "$DEB" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^$' | grep -v '^/$' \
  > "$WORK/entries"
if dpkg-query -W -f='${Status}' quillix 2> /dev/null | grep -q 'install ok installed'; then
  apt-get purge -y -q quillix > /dev/null
fi
: > "$WORK/ours"
while read -r entry; do
  if [ ! -d "$WORK/root$entry" ] || [ -L "$WORK/root$entry" ]; then
    [ -e "$entry" ] && fail "$entry is there before the package is installed"
    echo "$entry" >> "$WORK/ours"
  elif [ ! -d "$entry" ]; then
    echo "$entry" >> "$WORK/ours"
  fi
done < "$WORK/entries"
for expected in /usr/bin/quillix "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillix/quillix_window.so" \
  "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/quillix/quillix_pictures.so" \
  /usr/share/doc/quillix/copyright /usr/share/doc/quillix/changelog.gz \
  /usr/share/doc/quillix/quillix.html /usr/share/doc/quillix/images/quillix-window.png \
  /usr/share/man/man1/quillix.1.gz /usr/share/applications/example.quillix.Quillix.desktop \
  /usr/share/icons/hicolor/scalable/apps/quillix.svg /usr/share/icons/hicolor/48x48/apps/quillix.png \
  /usr/share/metainfo/example.quillix.Quillix.metainfo.xml /usr/share/bash-completion/completions/quillix; do
  grep -qx "$expected" "$WORK/entries" || fail "the package has no $expected"
done
dpkg-deb -f "$DEB" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks Qt's widgets: $(dpkg-deb -f "$DEB" Depends)"

echo "== install"
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -q "./$DEB" > "$WORK/apt.log" || { cat "$WORK/apt.log"; fail "apt-get install failed"; }

# The calculator's own files go to a private home, never the machine's.
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/data" XDG_CONFIG_HOME="$WORK/home/config"
export XDG_RUNTIME_DIR="$WORK/home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

echo "== batch mode"
line=$(/usr/bin/quillix --keys "2 ENTER 3 +")
[ "$line" = "5.0000" ] || fail "quillix --keys \"2 ENTER 3 +\" printed '$line'"
# The picture module, loaded for a screenshot only, is found where it is installed.
/usr/bin/quillix --keys 2 --screenshot "$WORK/face.png" > /dev/null || fail "no screenshot"
[ "$(head -c 4 "$WORK/face.png" | tail -c 3)" = "PNG" ] || fail "the screenshot is no PNG file"

echo "== the window under Xvfb"
cat > "$WORK/window.sh" << 'SCRIPT'
#!/bin/sh
# Opens the installed window, waits until it is mapped, ends it with Ctrl+Q
# (ON) and hands on its exit status.
/usr/bin/quillix 2> "$1/window.err" &
pid=$!
if ! timeout 30 xdotool search --sync --onlyvisible --name '^Quillix$' > "$1/window.id"; then
  kill "$pid"; wait "$pid"; echo "no window appeared" >&2; exit 90
fi
window=$(head -n 1 "$1/window.id")
xdotool windowfocus --sync "$window" key ctrl+q
status=""
for _ in $(seq 100); do
  kill -0 "$pid" 2> /dev/null || { wait "$pid"; status=$?; break; }
  sleep 0.1
done
if [ -z "$status" ]; then
  kill "$pid"; wait "$pid"; echo "Ctrl+Q did not end the window" >&2; exit 91
fi
exit "$status"
SCRIPT
status=0
xvfb-run -a -s "-screen 0 1280x1024x24" sh "$WORK/window.sh" "$WORK" || status=$?
[ "$status" -eq 0 ] || { cat "$WORK/window.err" >&2; fail "the window ended with $status"; }
# Ended by ON, the window saved the calculator in the private data folder.
[ -n "$(ls -A "$XDG_DATA_HOME/quillix" 2> /dev/null)" ] ||
  fail "the window left no state in $XDG_DATA_HOME/quillix"

echo "== man"
page=$(man -w quillix)
[ "$page" = /usr/share/man/man1/quillix.1.gz ] || fail "man -w quillix found '$page'"

echo "== remove and purge"
apt-get remove -y -q quillix > "$WORK/apt.log" || { cat "$WORK/apt.log"; fail "apt-get remove failed"; }
# Without conffiles the removal already forgot the package; purge what is known.
if dpkg-query -W quillix > /dev/null 2>&1; then
  apt-get purge -y -q quillix > "$WORK/apt.log" || { cat "$WORK/apt.log"; fail "apt-get purge failed"; }
fi
dpkg-query -W -f='${Status}' quillix 2> /dev/null | grep -q 'installed' &&
  fail "dpkg still knows quillix: $(dpkg-query -W -f='${Status}' quillix)"
left=""
while read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then left="$left $path"; fi
done < "$WORK/ours"
[ -z "$left" ] || fail "left after the purge:$left"
echo "test-deb: $(wc -l < "$WORK/ours") files and folders of $DEB installed, used and removed"
