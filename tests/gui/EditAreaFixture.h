#pragma once
// A focused edit area holding a text, caret placed, alone in a top-level
// window or above a line edit that can take the focus from it.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <string>

#include "EditArea.h"
#include "Locale.h"

namespace tekpal {

struct EditAreaFixture {
  explicit EditAreaFixture(const std::string& text, ByteOffset caret = 0, QSize size = {320, 200},
                           bool withField = false) {
    window.resize(size);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    area = new EditArea(LeadBytesOf(932), &window);
    layout->addWidget(area);
    if (withField) {
      field = new QLineEdit(&window);
      layout->addWidget(field);
    }
    window.show();
    QApplication::setActiveWindow(&window);
    area->setFocus();
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the window was not activated");
    area->Model().SetText(text);
    area->Model().SetSelectionStart(caret);
  }
  EditModel& Model() { return area->Model(); }
  // The point in the text area where the character at `pos` begins.
  QPoint PointAt(ByteOffset pos) {
    const auto line = Model().RowFromOffset(pos);
    return {EditArea::kMargin + Model().XFromOffset(line, pos),
            static_cast<int>(line - area->TopRow()) * area->Measurer().LineHeight() + 4};
  }

  QWidget window;
  EditArea* area = nullptr;
  QLineEdit* field = nullptr;  // when asked for
};

}  // namespace tekpal
