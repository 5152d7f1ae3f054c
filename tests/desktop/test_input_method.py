"""Japanese input through fcitx5 and Anthy in the real editor: every
composition reaches the document once, where it was typed, however it ends.
The documents are ASCII, so they take the UTF-8 locale's character set."""
from desktop import Editor, accessible, run_checks

TAIL = b"xyz"  # the document each check starts from; its caret starts before it


def utf8(text):
    return text.encode("utf-8")


def converts_and_commits():
    with Editor(TAIL) as editor:
        editor.type("nihongo")
        editor.key("space", "Return")
        saved = editor.saved()
    assert saved == utf8("日本語") + TAIL, saved


def click_in_the_text_commits_once():
    with Editor(TAIL) as editor:
        editor.type("kanji")
        editor.click_text()  # the caret goes to the end; the composition stays at the start
        saved = editor.saved()
    assert saved == utf8("かんじ") + TAIL, saved


def click_after_converting_commits_once():
    with Editor(TAIL) as editor:
        editor.type("kanji")
        editor.key("space")
        editor.click_text()
        saved = editor.saved()
    converted = saved[:-len(TAIL)].decode("utf-8")
    assert saved.endswith(TAIL) and 1 <= len(converted) <= 3 and "かんじ" not in converted, saved


def menu_command_commits_first():
    with Editor(TAIL) as editor:
        editor.type("kanji")
        editor.click_screen(*accessible(editor.process.pid, "menu item", "ファイル"))
        editor.click_screen(*accessible(editor.process.pid, "menu item", "上書き保存"))
        saved = editor.saved()
    assert saved == utf8("かんじ") + TAIL, saved


def find_dialog_opened_while_composing():
    with Editor(TAIL) as editor:
        editor.key("ctrl+End")
        editor.type("kana")
        editor.click_screen(*accessible(editor.process.pid, "push button", "検索・置換"))
        editor.key("Escape")  # closes the dialog
        saved = editor.saved()
    assert saved == TAIL + utf8("かな"), saved


def long_composition_wraps():
    with Editor(b"") as editor:
        editor.type("a" * 60)
        print("look:", editor.screenshot("long-composition.png"))
        editor.key("Return")
        saved = editor.saved()
    assert saved == utf8("あ" * 60), saved


run_checks([converts_and_commits, click_in_the_text_commits_once, click_after_converting_commits_once,
            menu_command_commits_first, find_dialog_opened_while_composing, long_composition_wraps])
