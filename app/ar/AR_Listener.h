#pragma once

#include "engine/core/Component.h"

// Hears the tracking driver's reports of found pages. Each report is logged and traced
// ("symbol_found", with the page's number in the book's target list); what a report opens
// is decided here.
class AR_Listener : public engine::Component {
public:
    void OnSymbolFound(int id);
    void OnSymbolLost(int id);
};
