"""The editor among the desktop's own programs: placed by its frame as the
window manager draws it, at each scale factor, with the toolkit's dialogs in
Japanese, handing its text to the mail client through the real xdg-email, and
asking when another program changed its file."""
import os
import subprocess
import tempfile
import urllib.parse

import pyatspi

from desktop import (Editor, accessible, document, outer_rectangle, run, run_checks, screen_size, wait_for, window_active,
                     xdotool)

DESIGNED = (670, 324)


def settings_of(editor):
    with open(editor.settings, "rb") as file:
        return file.read()


def first_start_is_centred_and_runs_do_not_drift():
    folder = tempfile.mkdtemp(prefix="tekpal-placement.")
    width, height = screen_size()
    expected = ((width - DESIGNED[0]) // 2, (height - DESIGNED[1]) // 2) + DESIGNED
    written = []
    for run_number in range(4):
        with Editor(folder=folder, composing=False) as editor:
            outer = editor.outer()
            assert outer == expected, "run %d: %s, not %s" % (run_number, outer, expected)
            editor.close()
            written.append(settings_of(editor))
    wanted = b"[Form]\nTop=%d\nLeft=%d\nWidth=%d\nHeight=%d\n" % (expected[1], expected[0], expected[2], expected[3])
    assert written == [wanted.replace(b"\n", b"\r\n")] * 4 or written == [wanted] * 4, written


def a_stored_maximised_rectangle_keeps_the_title_bar_on_the_screen():
    folder = tempfile.mkdtemp(prefix="tekpal-maximised.")
    width, height = screen_size()
    with open(os.path.join(folder, "tekpal.ini"), "w") as file:
        file.write("[Form]\nTop=-1\nLeft=-1\nWidth=%d\nHeight=%d\n" % (width + 2, height + 6))
    with Editor(folder=folder, composing=False) as editor:
        x, y, _, _ = editor.outer()
        assert x >= 0 and y >= 0, editor.outer()


def the_outer_rectangle_survives_a_restart_at_each_scale():
    """The settings keep one outer rectangle in the toolkit's units, the frame
    included, whatever the scale factor: the window comes back at the size it
    had, centred, and an unchanged window writes back what it read."""
    screen = screen_size()
    for scale in (1, 2):
        folder = tempfile.mkdtemp(prefix="tekpal-scale.")
        stored = b"[Form]\nTop=10\nLeft=20\nWidth=500\nHeight=300\n"
        with open(os.path.join(folder, "tekpal.ini"), "wb") as file:
            file.write(stored)
        environment = {"QT_SCALE_FACTOR": str(scale)}
        with Editor(folder=folder, composing=False, environment=environment) as editor:
            x, y, width, height = editor.outer()
            # Frame widths that the scale does not divide are rounded: a pixel of the screen each side at most.
            assert abs(width - 500 * scale) <= 2 and abs(height - 300 * scale) <= 2, (scale, editor.outer())
            assert abs(x - (screen[0] - width) // 2) <= 2 and abs(y - (screen[1] - height) // 2) <= 2, editor.outer()
            editor.close()
            written = settings_of(editor).replace(b"\r\n", b"\n")
            assert written == b"[Form]\nTop=%d\nLeft=%d\nWidth=500\nHeight=300\n" % (
                (screen[1] // scale - 300) // 2, (screen[0] // scale - 500) // 2), (scale, written)
        # Resized by the user: the next run has the new size, to the screen's pixel.
        with Editor(folder=folder, composing=False, environment=environment) as editor:
            xdotool("windowsize", "--sync", editor.window, 900, 500)
            resized = wait_for(lambda: editor.outer()[2:] != (width, height) and editor.outer(), "the new size")
            editor.close()
        with Editor(folder=folder, composing=False, environment=environment) as editor:
            again = editor.outer()
            assert again[2:] == resized[2:], (scale, resized, again)
            assert abs(again[0] - (screen[0] - again[2]) // 2) <= 2, (scale, again)
            editor.close()


def a_file_changed_by_another_program_is_offered_again():
    """Another program appends to the open file while the user is in another
    window; back in the editor, it asks whether to read the file again, and
    Yes (the default button) reads it."""
    with Editor(b"first line\r\n", composing=False) as editor:
        other = subprocess.Popen(["xmessage", "-name", "other-program", "another program"])
        try:
            window = wait_for(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", "other-program"],
                                                     capture_output=True, text=True).stdout.split(),
                              "the other program's window")[0]
            xdotool("windowactivate", "--sync", window)
            # The editor has seen itself left, so that coming back is an activation it sees.
            wait_for(lambda: not window_active(editor), "the editor left for the other window")
            with open(editor.path, "ab") as file:
                file.write(b"second line\r\n")
            xdotool("windowactivate", "--sync", editor.window)
            wait_for(lambda: subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(editor.process.pid),
                                             "--name", "^確認$"], capture_output=True, text=True).stdout.split(),
                     "the confirmation box")
            accessible(editor.process.pid, "label", "『 document.txt 』 は他のプログラムによって変更されました。")
            print("look:", editor.screenshot("changed-file-question.png"))
            editor.key("Return")
            text = document(editor).queryText()
            wait_for(lambda: text.getText(0, -1) == "first line\r\nsecond line\r\n", "the file read again",
                     details=lambda: repr(text.getText(0, -1)))
        finally:
            other.kill()
            other.wait()


def the_find_dialog_puts_its_frame_at_its_point():
    with Editor(composing=False) as editor:
        client_width = int(run("xwininfo", "-id", editor.window).split("Width:")[1].split()[0])
        editor.key("alt+e", "y")
        dialog = wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "^検索・置換$").split(),
                          "the find dialog")[0]
        # The edit area's place in the client area, taken as a point on the screen.
        wait_for(lambda: outer_rectangle(dialog)[:2] == (client_width // 4, 30),
                 "the find dialog's frame at its point", details=lambda: str(outer_rectangle(dialog)))


def the_main_window_is_one_x_window():
    # The menu bar and the central area draw into the main window, with no X
    # window of their own, also once a box the window owns is shown.
    with Editor(composing=False) as editor:
        editor.key("alt+e", "y")
        wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "^検索・置換$").split(), "the find dialog")
        children = run("xwininfo", "-children", "-id", editor.window)
        assert "\n     0 children." in children, children


def the_open_dialog_speaks_japanese():
    with Editor(composing=False) as editor:
        editor.key("ctrl+o")

        def japanese_label():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.get_process_id() == editor.process.pid:
                    return pyatspi.findDescendant(app, lambda n: n.getRoleName() == "label" and n.name == "アドレス:")
            return None
        wait_for(japanese_label, "the Open dialog's 'Look in:' label in Japanese")
        editor.key("Escape")


def send_hands_the_text_over_intact():
    # A stand-in mail client, the desktop's mailto handler, that keeps the URI it is given.
    folder = tempfile.mkdtemp(prefix="tekpal-mail.")
    received = os.path.join(folder, "received")
    client = os.path.join(folder, "mail-client")
    with open(client, "w") as file:
        file.write("#!/bin/sh\nprintf '%%s' \"$1\" > '%s'\n" % received)
    os.chmod(client, 0o755)
    data = os.path.join(folder, "data")
    config = os.path.join(folder, "config")
    os.makedirs(os.path.join(data, "applications"))
    os.makedirs(config)
    with open(os.path.join(data, "applications", "standin-mail.desktop"), "w") as file:
        file.write("[Desktop Entry]\nType=Application\nName=Stand-in mail\nExec=%s %%u\n"
                   "MimeType=x-scheme-handler/mailto;\n" % client)
    with open(os.path.join(config, "mimeapps.list"), "w") as file:
        file.write("[Default Applications]\nx-scheme-handler/mailto=standin-mail.desktop\n")
    text = "C:\\new\\table\\c 100\r\n日本語のメモ"
    environment = {"XDG_DATA_HOME": data, "XDG_CONFIG_HOME": config}
    with Editor(text.encode("cp932"), composing=False, environment=environment) as editor:
        editor.key("alt+f", "d")
        uri = wait_for(lambda: os.path.exists(received) and open(received, "rb").read(), "the mail client to start")
    assert uri.startswith(b"mailto:?body="), uri
    body = urllib.parse.unquote_to_bytes(uri[len(b"mailto:?body="):]).decode("utf-8")
    assert body == "C:\\new\\table\\c 100\n日本語のメモ\n", repr(body)


run_checks([first_start_is_centred_and_runs_do_not_drift,
            a_stored_maximised_rectangle_keeps_the_title_bar_on_the_screen,
            the_outer_rectangle_survives_a_restart_at_each_scale,
            a_file_changed_by_another_program_is_offered_again,
            the_find_dialog_puts_its_frame_at_its_point,
            the_main_window_is_one_x_window,
            the_open_dialog_speaks_japanese,
            send_hands_the_text_over_intact])
