/*
 * Reads every rectangle from Qt at the call and keeps none, so a later call sees a changed screen.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace tekpal {

QRect QtScreen::Geometry() const { return QGuiApplication::primaryScreen()->geometry(); }

QRect QtScreen::WorkArea() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

QRect QtScreen::VirtualDesktop() const { return QGuiApplication::primaryScreen()->virtualGeometry(); }

}  // namespace tekpal
