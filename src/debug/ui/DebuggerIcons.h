// The Debugger's picture for the main window's tool bar: a beetle.
#pragma once

#include <QIcon>

QIcon DebuggerIcon();
