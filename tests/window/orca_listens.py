#!/usr/bin/python3
"""What a blind user hears from the calculator window: Debian's Orca, headless,
speaks through speech-dispatcher into a file, and the words are checked.

    orca_listens.py QUILLIX

Run as root. Everything runs under a user id of its own (Orca ends any other
Orca of its user anywhere on the machine): an X server (Xvfb), a session bus
with the AT-SPI bus, speech-dispatcher whose one module appends each
utterance, with the time it was spoken, to a file, Orca with a private home,
and the window. Then, with xdotool as the keyboard: Tab speaks the name of a
key within 0.2 s; 7 ENTER 8 + speaks 15; 0 1/x speaks the error; typing 7 is
echoed; a program's run is said RUNNING once, not at every blink. Prints what was spoken and the latencies; exits 0 when every check
holds, 1 with the failures otherwise, 77 when a tool is missing.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

TOOLS = ["Xvfb", "xdotool", "dbus-run-session", "orca", "speech-dispatcher", "setpriv"]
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

# Inside the session bus, as the test's user: speech, Orca, the window.
SESSION = r"""
set -u
speech-dispatcher -s -t 0 -C "$ROOT/speechd" -c unix_socket -S "$ROOT/run/speechd.sock" \
  -m /usr/lib/speech-dispatcher-modules >/dev/null 2>&1 &
speech_pid=$!
for i in $(seq 50); do [ -S "$ROOT/run/speechd.sock" ] && break; sleep 0.1; done
export SPEECHD_ADDRESS="unix_socket:$ROOT/run/speechd.sock"
orca --debug-file="$ROOT/orca-debug.txt" >"$ROOT/orca.out" 2>&1 &
orca_pid=$!
trap 'kill "$orca_pid" "$speech_pid" 2>/dev/null' EXIT
# Orca is ready when it has said its welcome.
for i in $(seq 150); do [ -s "$ROOT/spoken.txt" ] && break; sleep 0.1; done
sleep 1
# A program that runs until it is stopped: LBL A, GTO A.
mkdir -p "$XDG_DATA_HOME/quillix"
# The calculator needs no password entry, and runs without the preloaded
# password library: a sanitizer build's runtime refuses it.
unwrapped="env -u LD_PRELOAD -u NSS_WRAPPER_PASSWD -u NSS_WRAPPER_GROUP"
$unwrapped "$QUILLIX" --state "$XDG_DATA_HOME/quillix/qllx121se" --keys 'g R/S f SST SQRT GTO SQRT g R/S' \
  >/dev/null
$unwrapped "$QUILLIX" 2>"$ROOT/quillix.err" &
window_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Quillix$' | head -n 1)
[ -n "$window" ] || { echo "no window" >&2; exit 3; }
xdotool windowfocus --sync "$window"
sleep 2
mark() { printf '%s MARK %s\n' "$(date +%s.%N)" "$1" >> "$ROOT/spoken.txt"; }
press() { mark "$1"; xdotool key --window "$window" "$2"; sleep "${3:-1}"; }
press tab Tab 1.5
# Escape hides the ring, so that Enter is ENTER again.
press escape Escape
press seven 7
press enter Return
press eight 8
press plus plus 1.5
press zero 0
press inverse i 1.5
# Escape clears the error; GSB A runs the loop for two seconds, through its
# blinks; R/S stops it.
press clear Escape
press run b 0.2
press runA q 2
press stop r 1
mark end
kill "$window_pid" 2>/dev/null; wait "$window_pid"
"""


def main():
    quillix = os.path.abspath(sys.argv[1])
    missing = [t for t in TOOLS if shutil.which(t) is None]
    if not os.path.exists(NSS_WRAPPER):
        missing.append(NSS_WRAPPER)
    if os.geteuid() != 0:
        missing.append("root (to run under a user of the test's own)")
    if missing:
        print("missing: " + " ".join(missing))
        return 77
    root = tempfile.mkdtemp(prefix="quillix-orca-")
    # A user id nobody else has: no other Orca runs under it.
    uid = 61000 + os.getpid() % 3000
    for d in ("home", "run", "config", "data", "speechd/modules", "speechd-log"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    spoken = os.path.join(root, "spoken.txt")
    with open(os.path.join(root, "speechd/speechd.conf"), "w") as f:
        f.write(SPEECHD_CONF.format(root=root))
    with open(os.path.join(root, "speechd/modules/file.conf"), "w") as f:
        f.write(MODULE_CONF.format(spoken=spoken))
    with open(os.path.join(root, "session.sh"), "w") as f:
        f.write(SESSION)
    # The user exists only for the processes of the test (nss_wrapper), so
    # that the session bus and Orca find their user in a password file.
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
        "QUILLIX": quillix,
        "LANG": "C.UTF-8",
        "LD_PRELOAD": NSS_WRAPPER,
        "NSS_WRAPPER_PASSWD": os.path.join(root, "passwd"),
        "NSS_WRAPPER_GROUP": os.path.join(root, "group"),
    }
    drop = ["setpriv", f"--reuid={uid}", f"--regid={uid}", "--clear-groups"]
    read_fd, write_fd = os.pipe()
    # The X server is root's, as the other tests' are (it keeps its keymap in
    # /tmp under the display's number), and lets the test's user in.
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1024x768x24",
                             "-nolisten", "tcp", "-ac"],
                            pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = os.read(read_fd, 16).decode().strip()
    os.close(read_fd)
    env["DISPLAY"] = ":" + number
    try:
        run = subprocess.run(drop + ["dbus-run-session", "--", "sh", os.path.join(root,
                                                                                  "session.sh")],
                             env=env, timeout=120, capture_output=True, text=True)
        if run.returncode != 0:
            print(run.stderr)
    finally:
        xvfb.terminate()
        xvfb.wait()
    return judge(spoken, root)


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

    failures = []
    # The key in the ring is said with its role: "square root push button".
    tab = [(d, t) for d, t in said("tab", "escape") if "button" in t]
    if not tab:
        failures.append(f"Tab: no key's name spoken: {said('tab', 'escape')}")
    else:
        print(f"Tab: the key's name {tab[0][0] * 1000:.0f} ms after the key: {tab[0][1]}")
        if tab[0][0] > 0.2:
            failures.append(f"Tab: the key's name spoken {tab[0][0]:.3f} s after the key")
    seven = said("seven", "enter")
    if not any(t.strip() == "7" for _, t in seven):
        failures.append(f"typing 7 is not echoed: {seven}")
    plus = said("plus", "zero")
    if not any("15" in t for _, t in plus):
        failures.append(f"7 ENTER 8 + does not speak 15: {plus}")
    else:
        print(f"+: 15 spoken {[d for d, t in plus if '15' in t][0] * 1000:.0f} ms after the key")
    error = said("inverse", "clear")
    if not any("ERROR 0" in t for _, t in error):
        failures.append(f"0 1/x does not speak the error: {error}")
    else:
        print(f"1/x: the error spoken {[d for d, t in error if 'ERROR' in t][0] * 1000:.0f} ms "
              "after the key")
    running = [t for _, t in said("runA", "stop") if "RUNNING" in t]
    if len(running) != 1:
        failures.append(f"a run is not said RUNNING once: {said('runA', 'stop')}")
    for failure in failures:
        print(failure, file=sys.stderr)
    print("all checks hold" if not failures else f"{len(failures)} checks failed; {root}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
