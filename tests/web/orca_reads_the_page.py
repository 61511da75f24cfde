#!/usr/bin/python3
"""What a blind user hears from the page: Debian's Orca, headless, reads the
calculator in Chromium and speaks through speech-dispatcher into a file, and
the words are checked.

    orca_reads_the_page.py SITE

SITE is the built web folder (build-web). Run as root. Everything runs under
a user id of its own (Orca ends any other Orca of its user anywhere on the
machine): an X server (Xvfb), a session bus with the AT-SPI bus,
speech-dispatcher whose one module appends each utterance, with the time it
was spoken, to a file, Orca with a private home, a static server of SITE and
Chromium with its renderer's accessibility on. Then, with xdotool as the
keyboard: 0 1/x (keys 0 i) speaks the error ERROR 0; typing 7 is announced
as seven (the page's words, apart from Orca's echo of the key). Prints what was spoken; exits 0 when every check holds, 1 with the
failures otherwise, 77 when a tool is missing.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile

TOOLS = ["Xvfb", "xdotool", "dbus-run-session", "orca", "speech-dispatcher", "setpriv", "chromium"]
NSS_WRAPPER = "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so"

SPEECHD_CONF = """\
LogLevel 3
LogDir "{root}/speechd-log"
DefaultVolume 100
AudioOutputMethod "libao"
AddModule "file" "sd_generic" "file.conf"
DefaultModule file
DefaultLanguage "en"
"""

# sd_generic hands the text to /bin/sh in $DATA: it is written with the time.
MODULE_CONF = """\
GenericExecuteSynth "printf '%s %s\\\\n' $(date +%s.%N) \\'$DATA\\' >> {spoken}"
AddVoice "en" "MALE1" "file"
DefaultVoice "file"
GenericLanguage "en" "english" "utf-8"
"""

# Inside the session bus, as the test's user: speech, Orca, the server, the
# browser.
SESSION = r"""
set -u
speech-dispatcher -s -t 0 -C "$ROOT/speechd" -c unix_socket -S "$ROOT/run/speechd.sock" \
  -m /usr/lib/speech-dispatcher-modules >/dev/null 2>&1 &
speech_pid=$!
for i in $(seq 50); do [ -S "$ROOT/run/speechd.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS="unix_socket:$ROOT/run/speechd.sock"
orca --debug-file="$ROOT/orca-debug.txt" >"$ROOT/orca.out" 2>&1 &
orca_pid=$!
python3 -m http.server --bind 127.0.0.1 --directory "$SITE" "$PORT" >/dev/null 2>&1 &
server_pid=$!
browser_pid=
trap 'kill $browser_pid "$server_pid" "$orca_pid" "$speech_pid" 2>/dev/null' EXIT
# Orca is ready when it has said its welcome.
for i in $(seq 150); do [ -s "$ROOT/spoken.txt" ] && break; sleep 0.1; done
sleep 1
chromium $SANDBOX --force-renderer-accessibility --disable-gpu --no-first-run --disable-breakpad \
  --disable-crash-reporter \
  --disable-background-networking --disable-component-update --disable-sync --password-store=basic \
  --user-data-dir="$ROOT/profile" --window-size=600,800 --app="http://127.0.0.1:$PORT/" \
  >"$ROOT/chromium.out" 2>&1 &
browser_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillix' | head -n 1)
[ -n "$window" ] || { echo "no window" >&2; exit 3; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 4
mark() { printf '%s MARK %s\n' "$(date +%s.%N)" "$1" >> "$ROOT/spoken.txt"; }
press() { mark "$1"; xdotool key --window "$window" "$2"; sleep "${3:-1.5}"; }
# Tab puts the ring on a key; Escape takes it off, the keys stay the
# calculator's.
press tab Tab 2
press escape Escape
press zero 0
press inverse i 2
# Backspace clears the error; then a digit.
press clear BackSpace
press seven 7 2
mark end
"""


def main():
    site = os.path.abspath(sys.argv[1])
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not os.path.exists(NSS_WRAPPER):
        missing.append(NSS_WRAPPER)
    if os.geteuid() != 0:
        missing.append("root (to run under a user of the test's own)")
    if not os.path.exists(os.path.join(site, "index.html")):
        missing.append(os.path.join(site, "index.html"))
    if missing:
        print("missing: " + " ".join(missing))
        return 77
    root = tempfile.mkdtemp(prefix="quillix-orca-page-")
    # A user id nobody else has: no other Orca runs under it.
    uid = 64000 + os.getpid() % 1000
    for d in ("home", "run", "config", "data", "profile", "speechd/modules", "speechd-log"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    spoken = os.path.join(root, "spoken.txt")
    with open(os.path.join(root, "speechd/speechd.conf"), "w") as f:
        f.write(SPEECHD_CONF.format(root=root))
    with open(os.path.join(root, "speechd/modules/file.conf"), "w") as f:
        f.write(MODULE_CONF.format(spoken=spoken))
    with open(os.path.join(root, "session.sh"), "w") as f:
        f.write(SESSION)
    # The user exists only for the processes of the test (nss_wrapper), so
    # that the session bus, Orca and the browser find their user.
    with open(os.path.join(root, "passwd"), "w") as f:
        f.write(f"quillix-orca:x:{uid}:{uid}:Quillix Orca test:{root}/home:/bin/sh\n")
    with open(os.path.join(root, "group"), "w") as f:
        f.write(f"quillix-orca:x:{uid}:\n")
    for base, dirs, files in os.walk(root):
        for name in dirs + files + [""]:
            os.chown(os.path.join(base, name), uid, uid)
    os.chmod(os.path.join(root, "run"), 0o700)
    os.chmod(root, 0o755)
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.path.join(root, "home"),
        "USER": "quillix-orca",
        "LOGNAME": "quillix-orca",
        "XDG_RUNTIME_DIR": os.path.join(root, "run"),
        "XDG_CONFIG_HOME": os.path.join(root, "config"),
        "XDG_DATA_HOME": os.path.join(root, "data"),
        "ROOT": root,
        "SITE": site,
        "PORT": str(20000 + os.getpid() % 20000),
        # Chromium runs without its sandbox only as root; the test's user
        # is not root, so the sandbox stays.
        "SANDBOX": "--no-sandbox" if uid == 0 else "",
        "LANG": "C.UTF-8",
        "LD_PRELOAD": NSS_WRAPPER,
        "NSS_WRAPPER_PASSWD": os.path.join(root, "passwd"),
        "NSS_WRAPPER_GROUP": os.path.join(root, "group"),
    }
    drop = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x900x24",
                             "-nolisten", "tcp", "-ac"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    env["DISPLAY"] = ":" + number
    try:
        run = subprocess.run(drop + ["dbus-run-session", "--", "sh", os.path.join(root,
                                                                                  "session.sh")],
                             env=env, timeout=150, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr)
    finally:
        end_processes_of(uid)
        xvfb.terminate()
        xvfb.wait()
    return judge(spoken, root)


def end_processes_of(uid):
    """Chromium's crash handler outlives the browser: whatever still runs
    under the test's own user id was started by the test, and ends."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.stat(f"/proc/{entry}").st_uid == uid:
                os.kill(int(entry), signal.SIGKILL)
        except (FileNotFoundError, ProcessLookupError):
            pass


def judge(spoken_file, root):
    lines = []
    if not os.path.exists(spoken_file):
        print(f"nothing was spoken; {root}", file=sys.stderr)
        return 1
    with open(spoken_file, errors="replace") as f:
        for line in f:
            stamp, _, text = line.rstrip("\n").partition(" ")
            try:
                lines.append((float(stamp), text))
            except ValueError:
                pass
    for stamp, text in lines:
        print(f"{stamp:.3f} {text}")
    marks = {t.split(" ", 1)[1]: s for s, t in lines if t.startswith("MARK ")}

    def said(after, before):
        start, end = marks.get(after), marks.get(before)
        if start is None or end is None:
            return []
        return [(s - start, t) for s, t in lines if start <= s < end and not t.startswith("MARK")]

    def page_said(after, before, key):
        # Orca echoes the key typed first; what follows is the page's.
        words = [t.strip() for _, t in said(after, before)]
        if words and words[0] == key:
            words = words[1:]
        return words

    failures = []
    error = page_said("inverse", "clear", "i")
    if "ERROR 0" not in error:
        failures.append(f"0 1/x does not speak ERROR 0: {said('inverse', 'clear')}")
    seven = page_said("seven", "end", "7")
    if not any(w.lower() in ("7", "seven") for w in seven):
        failures.append(f"typing 7 is not announced as seven: {said('seven', 'end')}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print("all checks hold" if not failures else f"{len(failures)} checks failed; {root}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
