// Precompiled for the test programs that use Qt Widgets.
#pragma once

#include "Qt.h"
#include "Test.h"

#include <QSignalSpy>
#include <QTest>
