"""The editor as a screen reader reads it through AT-SPI: the document as an
editable text in characters with its caret, the events typing raises (a
composition committed through the input method among them), and the roles
and names of the bars, buttons and counter fields."""
import pyatspi
from gi.repository import GLib

from desktop import Editor, application, document, run_checks, wait_for

DOCUMENT = "日本語のテキスト\r\n二行目"


def pumped(condition):
    """condition, after the AT-SPI events that arrived have been delivered."""
    def check():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return condition()
    return check


class Events:
    """AT-SPI events of `kinds` from `source`, as (kind, detail1, detail2, the
    changed text for a text change, else None)."""

    def __init__(self, source, *kinds):
        self.source = source
        self.kinds = kinds
        self.heard = []
        pyatspi.Registry.registerEventListener(self._hear, *kinds)

    def _hear(self, event):
        if event.source == self.source:
            data = event.any_data if event.type.startswith("object:text-changed") else None
            self.heard.append((event.type, event.detail1, event.detail2, data))

    def wait(self, event, what):
        wait_for(pumped(lambda: event in self.heard), what)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        pyatspi.Registry.deregisterEventListener(self._hear, *self.kinds)


def reads_the_document_in_characters():
    with Editor(DOCUMENT.encode("cp932")) as editor:
        node = document(editor)
        assert node.name == "本文", node.name
        assert node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY), node.getRoleName()
        text = node.queryText()
        assert text.characterCount == len(DOCUMENT), text.characterCount
        assert text.getText(0, -1) == DOCUMENT, text.getText(0, -1)
        assert text.caretOffset == 0, text.caretOffset
        word = text.getTextAtOffset(1, pyatspi.TEXT_BOUNDARY_WORD_START)
        assert tuple(word) == ("日本語", 0, 3), word
        line = text.getTextAtOffset(11, pyatspi.TEXT_BOUNDARY_LINE_START)
        assert tuple(line) == ("二行目", 10, 13), line
        x, y, width, height = text.getCharacterExtents(0, pyatspi.DESKTOP_COORDS)
        assert width > 0 and height > 0, (width, height)
        for at in (x, x + width // 2, x + width - 1):
            offset = text.getOffsetAtPoint(at, y + height // 2, pyatspi.DESKTOP_COORDS)
            assert offset == 0, (at, offset)


def typing_and_moving_are_heard():
    with Editor(DOCUMENT.encode("cp932")) as editor:
        node = document(editor)
        text = node.queryText()
        with Events(node, "object:text-changed", "object:text-caret-moved") as events:
            editor.key("End")
            events.wait(("object:text-caret-moved", 8, 0, None), "the caret at the end of the first line")
            editor.type("a")  # composed by the input method, then committed
            editor.key("Return")
            events.wait(("object:text-changed:insert", 8, 1, "あ"), "the insertion of あ")
            events.wait(("object:text-caret-moved", 9, 0, None), "the caret after あ")
            editor.key("BackSpace")
            events.wait(("object:text-changed:delete", 8, 1, "あ"), "the deletion of あ")
            editor.key("Left")
            events.wait(("object:text-caret-moved", 7, 0, None), "the caret before ト")
        assert text.getText(0, -1) == DOCUMENT, text.getText(0, -1)
        assert text.getTextAtOffset(text.caretOffset, pyatspi.TEXT_BOUNDARY_CHAR)[0] == "ト"


def bars_buttons_and_fields_are_named():
    with Editor(DOCUMENT.encode("cp932")) as editor:
        app = application(editor)
        toolbar = wait_for(lambda: pyatspi.findDescendant(app, lambda n: n.getRole() == pyatspi.ROLE_TOOL_BAR),
                           "the tool bar")
        assert pyatspi.findDescendant(app, lambda n: n.getRole() == pyatspi.ROLE_STATUS_BAR), "no status bar"
        names = [child.name for child in toolbar if child.getRole() == pyatspi.ROLE_PUSH_BUTTON]
        assert "新規作成" in names and "開く" in names, names
        assert all(name and "(" not in name for name in names), names
        for name in ("総文字数", "表示モード"):
            assert pyatspi.findDescendant(toolbar, lambda n: n.name == name), "no field named " + name


run_checks([reads_the_document_in_characters, typing_and_moving_are_heard, bars_buttons_and_fields_are_named])
