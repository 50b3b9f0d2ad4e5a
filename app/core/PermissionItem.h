#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

// One row of the permission popup: an icon and a rich-text line.
class PermissionItem : public engine::Component {
public:
    engine::Ref<engine::Image> m_IconImage;
    engine::Ref<engine::Text> m_Content;

    void Setting(const std::string& image, const std::string& text);
};
