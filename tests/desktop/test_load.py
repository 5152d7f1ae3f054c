"""A file coming in slowly, failing part-way or shortened while it is read,
through the read seam (read_seam.c): the start shows at once, text typed at
the loaded end keeps every character whole, text typed before the character
set settles keeps its characters, a failure keeps the text and
says so, the wait for the rest can be cancelled, and the window closes at
once even when a read has stalled."""
import os

import pyatspi

from desktop import Editor, application, document, format_panel, run_checks, wait_for, xdotool

MIB = 1 << 20


def seam(**settings):
    """The editor's environment: the seam on the document's reads, as `settings`
    say (sleep_ms, fail_at, shrink_at, shrink_to, stall_at), no input method."""
    environment = {"LD_PRELOAD": os.environ["TEKPAL_READ_SEAM"], "TEKPAL_SEAM_FILE": "/document.txt",
                   "QT_IM_MODULE": "none", "XMODIFIERS": ""}
    for name, value in settings.items():
        environment["TEKPAL_SEAM_" + name.upper()] = str(value)
    return environment


def found(editor, role, name_start):
    """The accessible object of the editor with `role` whose name starts with
    `name_start` and that is showing, or None."""
    node = pyatspi.findDescendant(application(editor), lambda n: n.getRoleName() == role
                                  and n.name.startswith(name_start) and n.getState().contains(pyatspi.STATE_SHOWING))
    return node


def loading(editor):
    """Whether the rest of the file is still coming in: the format panel is blank."""
    node = pyatspi.findDescendant(application(editor), lambda n: n.description == "文字コードと改行コード")
    return node is not None and not node.name


def type_at_the_loaded_end(editor, typed, first_screen):
    """Once the start of the file shows (a screenshot of it into `first_screen`),
    scrolls to the end of what is in, clicks past the last line and types
    there; the character offset of the caret it typed at."""
    text = document(editor)
    shown = text.queryText()
    wait_for(lambda: shown.characterCount > 0, "the start of the file")
    editor.screenshot(first_screen)
    bar = wait_for(lambda: found(editor, "scroll bar", ""), "the edit area's scroll bar")
    value = bar.queryValue()
    value.currentValue = value.maximumValue
    box = text.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    editor.click_screen(box.x + box.width - 60, box.y + box.height - 6)
    end = wait_for(lambda: shown.caretOffset == shown.characterCount and shown.caretOffset, "the caret at the loaded end",
                   details=lambda: "caret %d of %d" % (shown.caretOffset, shown.characterCount))
    assert loading(editor), "the file came in whole before the test typed at its loaded end"
    editor.type(typed)
    return end


def typing_at_the_loaded_end(encoding, head, unit):
    """A file whose first read ends inside a character (or between CR and LF)."""
    repeated = unit.encode(encoding)
    original = head.encode(encoding) + repeated * (3 * MIB // len(repeated))
    with Editor(original, composing=False, environment=seam(sleep_ms=2500)) as editor:
        type_at_the_loaded_end(editor, "QR", "load-first-screen-%s.png" % encoding)
        editor.screenshot("load-typed-at-end-%s.png" % encoding)
        format_panel(editor)  # the whole file is in
        data = editor.saved_again()
    at = data.find(b"QR")
    assert at > 0 and data == original[:at] + b"QR" + original[at:], (at, len(data), len(original))
    original[:at].decode(encoding)  # whole characters before it
    assert original[at - 1:at + 1] != b"\r\n", "typed between CR and LF"


def typing_at_the_loaded_end_in_shift_jis():
    typing_at_the_loaded_end("cp932", "a", "あ")


def typing_at_the_loaded_end_in_euc_jp():
    typing_at_the_loaded_end("euc_jp", "a", "日本語の文")


def typing_at_a_split_cr_lf():
    typing_at_the_loaded_end("ascii", "x" * (MIB - 1) + "\r\n", "a line of text\r\n")


def text_typed_during_a_load_keeps_its_characters():
    """A file whose start is ASCII and whose rest turns out to be Shift_JIS:
    Japanese typed at its start while it comes in is saved in Shift_JIS."""
    original = b"plain ascii line\r\n" * (2 * MIB // 18) + "日本語の文です。\r\n".encode("cp932") * (2 * MIB // 18)
    with Editor(original, composing=False, environment=seam(sleep_ms=1500)) as editor:
        shown = document(editor).queryText()
        wait_for(lambda: shown.characterCount > 0, "the start of the file")
        assert loading(editor), "the file came in whole before the test typed"
        editor.type("日本")
        wait_for(lambda: shown.caretOffset == 2, "the typed characters",
                 details=lambda: "caret %d" % shown.caretOffset)
        panel = format_panel(editor)  # the whole file is in
        editor.screenshot("load-typed-then-settled.png")
        data = editor.saved_again()
    assert data == "日本".encode("cp932") + original, (panel, data[:16])


def the_message_of_a_load_that_ended_part_way(editor, says):
    """Waits for the error box saying the file was not read completely, checks
    that it says `says`, and closes it."""
    label = wait_for(lambda: found(editor, "label", 'ファイル "'), "the box saying the file was not read completely")
    assert "を最後まで読み込めませんでした" in label.name and says in label.name, label.name
    return label


def a_failing_read_keeps_the_text_and_save_asks_where():
    original = "".join("%d 行目の日本語の文章です。\r\n" % n for n in range(200000)).encode("cp932")
    with Editor(original, composing=False, environment=seam(sleep_ms=300, fail_at=3)) as editor:
        the_message_of_a_load_that_ended_part_way(editor, "入力/出力エラー")
        editor.screenshot("load-failed-part-way.png")
        editor.key("Return")
        shown = document(editor).queryText()
        assert 0 < shown.characterCount < len(original.decode("cp932")), shown.characterCount
        caption = xdotool("getwindowname", editor.window).rstrip("\n")
        assert caption == "　テクパル　　document.txt", caption
        editor.key("ctrl+s")  # not over the file: the save dialog asks where
        wait_for(lambda: found(editor, "label", "アドレス:"), "the Save As dialog")
        editor.key("Escape")
        with open(editor.path, "rb") as file:
            assert file.read() == original


def a_file_shortened_while_it_is_read_is_said_so():
    original = ("短くなるファイル\n" * 400000).encode("euc_jp")
    with Editor(original, composing=False, environment=seam(sleep_ms=300, shrink_at=3, shrink_to=1000)) as editor:
        the_message_of_a_load_that_ended_part_way(editor, "読み込み中にファイルが変更されました")
        editor.key("Return")
        # Back in the window, the file another program changed is offered to be read again; kept instead.
        wait_for(lambda: found(editor, "label", "『 document.txt 』 は他のプログラムによって変更されました。"),
                 "the offer to read the file again")
        editor.key("Escape")
        assert document(editor).queryText().characterCount > 0


def the_wait_for_the_rest_can_be_cancelled():
    original = b"plain text line\n" * (4 * MIB // 16)
    with Editor(original, composing=False, environment=seam(sleep_ms=1500)) as editor:
        document(editor)
        editor.key("ctrl+a")  # needs the whole text: waits behind a box
        wait_for(lambda: found(editor, "label", "ファイルを最後まで読み込んでいます"), "the wait box")
        button = wait_for(lambda: found(editor, "push button", "キャンセル"), "the wait box's キャンセル button")
        box = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        editor.screenshot("load-wait-box.png")
        editor.click_screen(box.x + box.width // 2, box.y + box.height // 2)
        wait_for(lambda: found(editor, "label", "ファイルを最後まで読み込んでいます") is None, "the wait box to go")
        assert loading(editor), "the load ended with the command"
        assert format_panel(editor) == "UTF-8  LF"  # it goes on to the end


def closing_during_a_stalled_read_ends_at_once():
    original = b"plain text line\n" * (4 * MIB // 16)
    with Editor(original, composing=False, environment=seam(stall_at=2)) as editor:
        document(editor)
        assert loading(editor)
        editor.close()


run_checks([typing_at_the_loaded_end_in_shift_jis, typing_at_the_loaded_end_in_euc_jp, typing_at_a_split_cr_lf,
            text_typed_during_a_load_keeps_its_characters,
            a_failing_read_keeps_the_text_and_save_asks_where, a_file_shortened_while_it_is_read_is_said_so,
            the_wait_for_the_rest_can_be_cancelled, closing_during_a_stalled_read_ends_at_once])
