"""Drives the real editor on the desktop session.sh provides: starts it on a
file of its own with its own settings, waits for its window and its input
context, types as a user does, and reads what it saved.

Waits are on conditions, each with a time limit; nothing is retried."""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# xdotool's keys reach an input method in order only this far apart.
KEY_DELAY_MS = 120


def wait_for(condition, what, timeout=20.0, details=None):
    """The first true value of condition(), polled until the time limit;
    details() describes what was seen when it is reached."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("gave up waiting for " + what + ("; " + details() if details else ""))
        time.sleep(0.05)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def xdotool(*args):
    return run("xdotool", *map(str, args))


def fcitx(method):
    """Calls a method of the fcitx5 controller; its reply as text, or None."""
    reply = subprocess.run(
        ["dbus-send", "--session", "--print-reply", "--dest=org.fcitx.Fcitx5", "/controller",
         "org.fcitx.Fcitx.Controller1." + method], capture_output=True, text=True)
    return reply.stdout if reply.returncode == 0 else None


class Editor:
    """The editor on `text` (bytes), in a temporary folder that also holds its
    settings, or in `folder` (kept) to run it again on the same settings.
    `composing` waits for its input context too; `environment` is added to the
    editor's. Use as a context manager; it is stopped on the way out."""

    def __init__(self, text=b"", folder=None, composing=True, environment=None):
        self.kept = folder is not None
        self.folder = folder or tempfile.mkdtemp(prefix="tekpal-test.")
        # A copy beside which the editor keeps its settings file.
        program = os.path.join(self.folder, "tekpal")
        shutil.copy(os.environ["TEKPAL"], program)
        self.settings = os.path.join(self.folder, "tekpal.ini")
        self.path = os.path.join(self.folder, "document.txt")
        with open(self.path, "wb") as file:
            file.write(text)
        self.original = text
        self.composing = composing
        self.process = subprocess.Popen([program, self.path], stderr=subprocess.DEVNULL,
                                        env=dict(os.environ, **(environment or {})))
        try:
            self.window = wait_for(self._window, "the editor's window")
            xdotool("windowactivate", "--sync", self.window)
            if composing:
                wait_for(self._composing_ready, "Anthy in the editor's input context", details=self._focus)
        except Exception:
            self.__exit__()
            raise

    def _focus(self):
        windows = subprocess.run(["xdotool", "search", "--pid", str(self.process.pid)],
                                 capture_output=True, text=True).stdout.split()
        return "window %s of %s, active %s, focus %s; fcitx5: %s %s" % (
            self.window, windows, xdotool("getactivewindow").strip(), xdotool("getwindowfocus").strip(),
            fcitx("DebugInfo"), fcitx("CurrentInputMethod"))

    def _window(self):
        # The main window by the start of its caption, once the window manager
        # manages it: the program maps other windows too.
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                "--name", "^　テクパル　　"], capture_output=True, text=True).stdout.split()
        managed = [window for window in found
                   if "Normal" in subprocess.run(["xprop", "-id", window, "WM_STATE"],
                                                 capture_output=True, text=True).stdout]
        return managed[0] if managed else None

    def _composing_ready(self):
        """fcitx5 has this editor's input context, and no other, with Anthy on.
        (The context may not show the focus yet: fcitx5-qt gives it the focus
        again with every key.)"""
        contexts = [line for line in (fcitx("DebugInfo") or "").splitlines() if "program:tekpal" in line]
        return len(contexts) == 1 and '"anthy"' in (fcitx("CurrentInputMethod") or "")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.process.kill()
        self.process.wait()
        if not self.kept:
            shutil.rmtree(self.folder, ignore_errors=True)
        if self.composing:
            wait_for(lambda: "program:tekpal" not in (fcitx("DebugInfo") or "program:tekpal"),
                     "fcitx5 to forget the editor's input context")

    def close(self):
        """Closes the window as a user does (an unmodified document closes
        without a question) and waits for the program to end."""
        xdotool("windowactivate", "--sync", self.window, "key", "alt+F4")
        wait_for(lambda: self.process.poll() is not None, "the editor to end")

    def outer(self):
        """The window's outer rectangle as the window manager frames it:
        (x, y, width, height), its client's less the frame's widths."""
        return outer_rectangle(self.window)

    # --- input ---

    def type(self, text):
        xdotool("type", "--delay", KEY_DELAY_MS, text)

    def key(self, *keys):
        xdotool("key", "--delay", KEY_DELAY_MS, *keys)

    def size(self):
        geometry = xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in geometry.split())
        return int(values["WIDTH"]), int(values["HEIGHT"])

    def click(self, x, y):
        """A left click at x, y in the window."""
        xdotool("mousemove", "--window", self.window, x, y, "click", 1)

    def click_text(self):
        """A click in the edit area, below the text of a short document."""
        width, height = self.size()
        self.click(width // 2, height * 3 // 5)

    def click_screen(self, x, y):
        xdotool("mousemove", x, y, "click", 1)

    # --- results ---

    def saved(self):
        """Saves with Ctrl+S and returns the file's bytes once they changed."""
        self.key("ctrl+s")

        def changed():
            with open(self.path, "rb") as file:
                data = file.read()
            return data if data != self.original else None
        return wait_for(changed, "the document to be saved")

    def saved_again(self):
        """Saves with Ctrl+S and returns the file's bytes once it was written
        again, changed or not."""
        before = os.stat(self.path)
        self.key("ctrl+s")

        def written():
            now = os.stat(self.path)
            return (now.st_ino, now.st_mtime_ns) != (before.st_ino, before.st_mtime_ns)
        wait_for(written, "the document to be saved")
        with open(self.path, "rb") as file:
            return file.read()

    def screenshot(self, name):
        """The whole screen, for a look by eye, into the current folder."""
        path = os.path.abspath(name)
        run("import", "-window", "root", path)
        return path


def outer_rectangle(window):
    """(x, y, width, height) of `window` with the frame its manager drew."""
    info = run("xwininfo", "-id", str(window))
    value = {key: int(line.split(":")[1]) for line in info.splitlines()
             for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height")
             if line.strip().startswith(key + ":")}
    left, right, top, bottom = wait_for(lambda: frame_extents(window), "the window's frame")
    return (value["Absolute upper-left X"] - left, value["Absolute upper-left Y"] - top,
            value["Width"] + left + right, value["Height"] + top + bottom)


def frame_extents(window):
    """(left, right, top, bottom) as the window manager tells them, or None."""
    said = run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS")
    return tuple(int(width) for width in said.split("=")[1].split(",")) if "=" in said else None


def screen_size():
    width, height = run("xdotool", "getdisplaygeometry").split()
    return int(width), int(height)


def accessible(pid, role, name_start, timeout=20.0):
    """The centre on the screen of the first accessible object of the program
    `pid` with `role` (pyatspi's role name) whose name starts with `name_start`."""
    import pyatspi

    def search():
        for app in pyatspi.Registry.getDesktop(0):
            if app is None or app.get_process_id() != pid:
                continue
            node = pyatspi.findDescendant(
                app, lambda n: n.getRoleName() == role and n.name.startswith(name_start)
                and n.getState().contains(pyatspi.STATE_SHOWING))
            if node is not None:
                box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                return box.x + box.width // 2, box.y + box.height // 2
        return None
    return wait_for(search, "'%s' (%s)" % (name_start, role), timeout)


def application(editor):
    """The editor's application on the accessibility bus."""
    import pyatspi

    def search():
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.get_process_id() == editor.process.pid:
                return app
        return None
    return wait_for(search, "the editor on the accessibility bus")


def window_active(editor):
    """Whether the editor's main window is the active one, as it tells the accessibility bus."""
    import pyatspi
    frame = pyatspi.findDescendant(application(editor), lambda n: n.getRoleName() == "frame")
    return frame is not None and frame.getState().contains(pyatspi.STATE_ACTIVE)


def document(editor):
    """The editor's document: the editable, multi-line text that has the focus."""
    import pyatspi
    app = application(editor)

    def search():
        node = pyatspi.findDescendant(app, lambda n: n.getState().contains(pyatspi.STATE_EDITABLE)
                                      and n.getState().contains(pyatspi.STATE_MULTI_LINE))
        return node if node is not None and node.getState().contains(pyatspi.STATE_FOCUSED) else None
    return wait_for(search, "the editor's focused document")


def format_panel(editor):
    """The text of the status bar's format panel, found by its description,
    once it shows one (it is blank while a file is still coming in)."""
    import pyatspi
    app = application(editor)

    def search():
        node = pyatspi.findDescendant(app, lambda n: n.description == "文字コードと改行コード")
        return node.name if node is not None and node.name else None
    return wait_for(search, "the format panel")


def run_checks(checks):
    """Runs each check; reports each failure; exits 1 if any failed."""
    failed = 0
    for check in checks:
        try:
            check()
            print("PASS", check.__name__)
        except Exception as error:  # a failure of one check is reported, the others still run
            failed += 1
            print("FAIL", check.__name__ + ":", error)
    sys.exit(1 if failed else 0)
