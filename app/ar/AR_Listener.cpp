#include "app/ar/AR_Listener.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"

void AR_Listener::OnSymbolFound(int id) {
    engine().log().info("Found symbol with id:" + std::to_string(id));
    engine().trace().emit("symbol_found", {{"id", id}});
}

void AR_Listener::OnSymbolLost(int id) { engine().log().info("Lost symbol with id:" + std::to_string(id)); }
