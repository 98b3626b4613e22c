#pragma once

// The pictures of the presets page's tree, drawn at 16 by 16 and at twice
// that size: a group of presets (the folder of the item pictures), a built-in
// preset (a panel of three sliders) and a user preset (the same panel in its
// own colour, with a pencil).

#include <QIcon>

enum : int { IDB_PRESET_GROUP = 423, IDB_BUILT_IN_PRESET = 516, IDB_USER_PRESET = 605 };

// A null icon for any other id.
QIcon PresetImage(int id);
