"""Files of a Linux desktop in the real editor: a UTF-8 file with LF line
breaks takes typed Japanese as UTF-8 and keeps its LFs, an EUC-JP file reads
right to a screen reader and saves byte for byte, and the status bar's format
panel reads its text through AT-SPI."""
import os

import pyatspi

from desktop import Editor, application, document, run_checks, wait_for


def format_panel(editor):
    """The text of the status bar's format panel, found by its description."""
    app = application(editor)

    def search():
        node = pyatspi.findDescendant(app, lambda n: n.description == "文字コードと改行コード")
        return node.name if node is not None and node.name else None
    return wait_for(search, "the format panel")


def saved_unchanged(editor):
    """Saves with Ctrl+S and returns the file's bytes once it was written again."""
    before = os.stat(editor.path)
    editor.key("ctrl+s")

    def written():
        now = os.stat(editor.path)
        return (now.st_ino, now.st_mtime_ns) != (before.st_ino, before.st_mtime_ns)
    wait_for(written, "the document to be saved")
    with open(editor.path, "rb") as file:
        return file.read()


def typing_into_a_utf8_lf_file_writes_utf8_and_keeps_lf():
    text = "日本語の文書\n二行目\n"
    with Editor(text.encode("utf-8")) as editor:
        assert format_panel(editor) == "UTF-8  LF", format_panel(editor)
        editor.key("ctrl+End")
        editor.type("kana")
        editor.key("Return", "Return")  # commits かな, then a line break
        editor.type("a")
        editor.key("Return")
        saved = editor.saved()
    assert saved == (text + "かな\nあ").encode("utf-8"), saved


def an_euc_jp_file_reads_right_and_saves_byte_for_byte():
    text = "日本語のテキスト\n二行目です。\n"
    with Editor(text.encode("euc_jp"), composing=False) as editor:
        node = document(editor)
        shown = node.queryText()
        wait_for(lambda: shown.getText(0, -1) == text, "the document's text", details=lambda: shown.getText(0, -1))
        assert shown.characterCount == len(text), shown.characterCount
        assert format_panel(editor) == "EUC-JP  LF", format_panel(editor)
        saved = saved_unchanged(editor)
    assert saved == text.encode("euc_jp"), saved


def a_shift_jis_file_shows_its_format_in_the_panel():
    with Editor("日本語\r\n".encode("cp932"), composing=False) as editor:
        assert format_panel(editor) == "Shift_JIS  CR+LF", format_panel(editor)


run_checks([typing_into_a_utf8_lf_file_writes_utf8_and_keeps_lf, an_euc_jp_file_reads_right_and_saves_byte_for_byte,
            a_shift_jis_file_shows_its_format_in_the_panel])
