#pragma once
// The roles a screen reader is told for the window's own bars, which are plain
// widgets to Qt: the toolbar is a tool bar and the status bar a status bar
// (what a reader's "read the status bar" looks for). Installed once, by the
// first bar made.
namespace tekpal {

void InstallAccessibleRoles();

}  // namespace tekpal
