#pragma once

// The toolbar's images, drawn for this program at every pixel ratio.

#include <QIcon>

QIcon ToolbarImage(int command);
