#pragma once
// The built-in themes by value. The edition names its own theme and its category icons by
// these, so they stand below both the edition settings and the themes themselves.

namespace Module_Themes {
enum class Themes : int {
    Classic = 0, DUZOR = 1, Calm = 2, RARA = 3, Contemplation = 4,
    Daydream = 5, Focus = 6, Blueberry = 7, Cinnamon = 8, Firewood = 9
};
}
