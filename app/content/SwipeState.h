#pragma once

// The direction a finger moved in. The values are stable: they are stored and logged.
enum class SwipeState { Left = 1, Right = 2, Up = 3, Down = 4 };
