// Qt's own dialog texts follow the user's language.
#include <QTest>

#include "ToolkitTranslation.h"

class ToolkitTranslationTest : public QObject {
  Q_OBJECT

 private slots:
  void JapaneseUsersGetJapaneseDialogs() {
    const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
    // With no translation installed, translate() hands back its source text. This baseline shows
    // that the Japanese text below comes from the install call and was not there before it.
    QCOMPARE(lookIn, QStringLiteral("Look in:"));
    QVERIFY(tekpal::InstallToolkitTranslation(QLocale(QLocale::Japanese, QLocale::Japan)));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("アドレス:"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("キャンセル"));
  }
};

QTEST_MAIN(ToolkitTranslationTest)
#include "ToolkitTranslationTest.moc"
