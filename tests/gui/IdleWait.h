#pragma once
// Waits for what the program does when its event loop falls idle (the edit
// commands' availability, the hint under the mouse).
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

namespace tekpal {

// Runs the event loop until `done` holds, letting it fall idle between events
// as the program's own loop does (QTest's waits never block, so they never
// reach idle time); it falls idle at least once even when `done` holds at
// once. False when `done` still fails after five seconds.
template <class Condition>
bool IdleUntil(Condition done) {
  QEventLoop loop;
  const QDeadlineTimer deadline(5000);
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || deadline.hasExpired()) loop.quit();
  });
  poll.start(10);
  loop.exec();
  return done();
}

// QTRY_VERIFY and QTRY_COMPARE for what the program does when it falls idle.
#define IDLE_VERIFY(expression)                                  \
  do {                                                           \
    tekpal::IdleUntil([&] { return bool(expression); });         \
    QVERIFY(expression);                                         \
  } while (false)
#define IDLE_COMPARE(actual, expected)                             \
  do {                                                             \
    tekpal::IdleUntil([&] { return (actual) == (expected); });     \
    QCOMPARE(actual, expected);                                    \
  } while (false)

}  // namespace tekpal
