#pragma once

// What a book item shows. The values are stable: they are stored and logged.
enum class BookItemState {
    NoDownLoad = 1,      // offered, pack not on the device (also while it downloads)
    DownLoad = 2,        // the pack is on the device
    Disable = 3,         // not offered by the web service
    Delete = 4,          // delete mode: can be deleted
    DeleteGuard = 5,     // delete mode: cannot be deleted
    DeleteComplete = 6,  // delete mode: just deleted
};
