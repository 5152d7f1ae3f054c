"""Files of a Linux desktop in the real editor: a UTF-8 file with LF line
breaks takes typed Japanese as UTF-8 and keeps its LFs, an EUC-JP file reads
right to a screen reader and saves byte for byte, and the status bar's format
panel reads its text through AT-SPI; files whose character set only their
bytes tell (ISO-2022-JP, UTF-16 without a mark, short EUC-JP) read right and
save back as they were, and ISO-2022-JP in another form saves in the mail form."""
from desktop import Editor, document, format_panel, run_checks, wait_for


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
        saved = editor.saved_again()
    assert saved == text.encode("euc_jp"), saved


def shown_text(editor, text):
    """Waits for the document's text as a screen reader reads it."""
    shown = document(editor).queryText()
    wait_for(lambda: shown.getText(0, -1) == text, "the document's text", details=lambda: shown.getText(0, -1))


# (file, what the panel shows, the text read out); each is saved back unchanged.
DETECTED = [
    ("日本語のテキスト\n二行目です。\n".encode("iso2022_jp"), "ISO-2022-JP  LF", "日本語のテキスト\n二行目です。\n"),
    ("ｶﾀｶﾅと漢字\n".encode("iso2022_jp_ext"), "ISO-2022-JP  LF", "ｶﾀｶﾅと漢字\n"),
    ("日本語のテキスト\r\nabc\r\n".encode("utf-16-le"), "UTF-16LE  CR+LF", "日本語のテキスト\r\nabc\r\n"),
    ("　日本語の文章。\n　二行目。\n".encode("utf-16-be"), "UTF-16BE  LF", "　日本語の文章。\n　二行目。\n"),
    ("前".encode("euc_jp"), "EUC-JP  LF", "前"),
    ("ｶﾀｶﾅ".encode("euc_jp"), "EUC-JP  LF", "ｶﾀｶﾅ"),
]


def files_told_by_their_bytes_read_right_and_save_byte_for_byte():
    for file, panel, text in DETECTED:
        with Editor(file, composing=False) as editor:
            shown_text(editor, text)
            assert format_panel(editor) == panel, (panel, format_panel(editor))
            saved = editor.saved_again()
        assert saved == file, (panel, saved)


def iso_2022_jp_in_another_form_saves_in_the_mail_form():
    # JIS C 6226's escape, a line left in JIS X 0208 at its break, JIS X 0201 Roman.
    other = b"\x1b$@F|K\\8l\n$N%F%-%9%H\x1b(Jabc\n"
    with Editor(other, composing=False) as editor:
        shown_text(editor, "日本語\nのテキストabc\n")
        assert format_panel(editor) == "ISO-2022-JP  LF", format_panel(editor)
        saved = editor.saved_again()
    assert saved == b"\x1b$BF|K\\8l\x1b(B\n\x1b$B$N%F%-%9%H\x1b(Babc\n", saved


def a_shift_jis_file_shows_its_format_in_the_panel():
    with Editor("日本語\r\n".encode("cp932"), composing=False) as editor:
        assert format_panel(editor) == "Shift_JIS  CR+LF", format_panel(editor)


run_checks([typing_into_a_utf8_lf_file_writes_utf8_and_keeps_lf, an_euc_jp_file_reads_right_and_saves_byte_for_byte,
            a_shift_jis_file_shows_its_format_in_the_panel, files_told_by_their_bytes_read_right_and_save_byte_for_byte,
            iso_2022_jp_in_another_form_saves_in_the_mail_form])
