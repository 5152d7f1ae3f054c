#pragma once
// TEMPORARY until the pictures land.
#include <QIcon>
namespace tekpal { inline QIcon Picture(int) { return {}; } }
