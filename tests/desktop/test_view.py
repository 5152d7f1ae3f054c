"""The View menu in the real editor: Ctrl++ and Ctrl with the wheel zoom the
text, Alt+V then M shows the marks, and both are in the settings file for the
next run, which starts with them."""
from desktop import Editor, run_checks, wait_for, xdotool

TEXT = "吾輩は猫である。\u3000名前はまだ無い。\r\n\tどこで生れたか\nとんと見当がつかぬ。\r".encode("cp932")


def settings(editor):
    try:
        with open(editor.settings, "rb") as file:
            return file.read()
    except FileNotFoundError:
        return b""


def keys_the_wheel_and_the_menu_reach_the_view_and_are_remembered():
    with Editor(TEXT, composing=False) as editor:
        editor.screenshot("view-plain.png")
        editor.key("ctrl+plus", "ctrl+plus")
        wait_for(lambda: b"Zoom=150" in settings(editor), "Ctrl++ twice", details=lambda: repr(settings(editor)))
        width, height = editor.size()
        xdotool("mousemove", "--window", editor.window, width // 2, height // 2,
                "keydown", "ctrl", "click", 5, "keyup", "ctrl")
        wait_for(lambda: b"Zoom=125" in settings(editor), "Ctrl with the wheel turned towards the user",
                 details=lambda: repr(settings(editor)))
        editor.key("alt+v", "m")
        wait_for(lambda: b"Marks=1" in settings(editor), "Alt+V, M", details=lambda: repr(settings(editor)))
        editor.screenshot("view-marks-zoomed.png")
        editor.close()
        folder = editor.folder
        with Editor(TEXT, folder=folder, composing=False) as again:
            # Each is written only when it changes: so the run started zoomed, with the marks shown.
            again.key("ctrl+0")
            wait_for(lambda: b"Zoom=100" in settings(again), "Ctrl+0", details=lambda: repr(settings(again)))
            again.key("alt+v", "m")
            wait_for(lambda: b"Marks=0" in settings(again), "Alt+V, M again", details=lambda: repr(settings(again)))


run_checks([keys_the_wheel_and_the_menu_reach_the_view_and_are_remembered])
