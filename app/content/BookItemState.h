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

// The state's name, as the trace and the log give it.
constexpr const char* bookItemStateName(BookItemState state) {
    switch (state) {
        case BookItemState::NoDownLoad: return "NoDownLoad";
        case BookItemState::DownLoad: return "DownLoad";
        case BookItemState::Disable: return "Disable";
        case BookItemState::Delete: return "Delete";
        case BookItemState::DeleteGuard: return "DeleteGuard";
        case BookItemState::DeleteComplete: return "DeleteComplete";
    }
    return "unknown";
}
