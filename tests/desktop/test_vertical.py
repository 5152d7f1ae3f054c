"""縦書き in the real editor: Alt+V then T turns the text into columns and is
remembered; a Japanese text in each character set reads top to bottom to a
screen reader's extents (and shows its vertical forms and 縦中横 on the
screenshots); Anthy's compositions commit once in columns; a Replace All in
columns saves the bytes it saves in rows."""
import os
import shutil
import tempfile

import pyatspi

from desktop import Editor, document, fcitx, run, run_checks, wait_for

TEXT = "「吾輩は猫である。」名前はまだ無い――12月25日、ちょっと…。\nＡＢＣ abc ｶﾀｶﾅ\n"
ENCODINGS = ["cp932", "euc_jp", "utf-8", "utf-16", "iso2022_jp_ext"]


def vertical_editor(text, composing=False):
    """The editor on `text`, already in 縦書き from its settings file."""
    folder = tempfile.mkdtemp(prefix="tekpal-test.")
    with open(os.path.join(folder, "tekpal.ini"), "wb") as file:
        file.write(b"[View]\r\nVertical=1\r\n")
    return Editor(text, folder=folder, composing=composing)


def extents(node, index):
    box = node.queryText().getCharacterExtents(index, pyatspi.DESKTOP_COORDS)
    return box[0], box[1], box[2], box[3]


def read_top_to_bottom(editor, text):
    node = document(editor)
    shown = node.queryText()
    wait_for(lambda: shown.getText(0, -1) == text, "the document's text", details=lambda: shown.getText(0, -1))
    first, second = extents(node, 1), extents(node, 2)  # 吾 and 輩
    assert second[1] > first[1] and abs(second[0] - first[0]) <= 1, (first, second)
    column = extents(node, TEXT.index("\n") + 1)  # the second paragraph's first character
    assert column[0] < first[0], (first, column)  # a column further left


def each_encoding_shows_in_columns():
    for encoding in ENCODINGS:
        editor = vertical_editor(TEXT.encode(encoding))
        try:
            read_top_to_bottom(editor, TEXT)
            print("look:", editor.screenshot("vertical-%s.png" % encoding))
        finally:
            editor.__exit__()
            shutil.rmtree(editor.folder, ignore_errors=True)


def the_menu_switches_and_remembers_it():
    with Editor(TEXT.encode("cp932"), composing=False) as editor:
        editor.key("alt+v", "t")
        wait_for(lambda: b"Vertical=1" in open(editor.settings, "rb").read(), "Alt+V, T")
        read_top_to_bottom(editor, TEXT)


def anthy_commits_once_in_columns():
    editor = vertical_editor(b"xyz", composing=True)
    try:
        editor.type("nihongo")
        editor.key("space", "Return")
        editor.key("ctrl+End")
        editor.type("a" * 40)  # wraps into the next column
        print("look:", editor.screenshot("vertical-composition.png"))
        editor.key("Return")
        saved = editor.saved()
    finally:
        editor.__exit__()
        shutil.rmtree(editor.folder, ignore_errors=True)
    assert saved == "日本語xyz".encode("utf-8") + "あ".encode("utf-8") * 40, saved


def replaced_all(editor):
    editor.key("alt+e", "y")
    wait_for(lambda: run("xdotool", "search", "--onlyvisible", "--name", "^検索・置換$").split(), "the find dialog")
    fcitx("Deactivate")  # the field takes the letters as they are
    try:
        editor.type("cat")
        editor.key("alt+p")
        editor.type("dog")
        editor.key("alt+a", "Escape")
    finally:
        fcitx("Activate")
    return editor.saved()


def replace_all_saves_the_same_bytes_in_columns():
    text = ("猫はcatと書く。catの子はkitten、catは猫。\r\n" * 3).encode("cp932")
    with Editor(text, composing=False) as editor:
        rows = replaced_all(editor)
    editor = vertical_editor(text)
    try:
        columns = replaced_all(editor)
    finally:
        editor.__exit__()
        shutil.rmtree(editor.folder, ignore_errors=True)
    assert rows == text.replace(b"cat", b"dog"), rows
    assert columns == rows, columns


run_checks([each_encoding_shows_in_columns, the_menu_switches_and_remembers_it, anthy_commits_once_in_columns,
            replace_all_saves_the_same_bytes_in_columns])
