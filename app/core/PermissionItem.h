#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Text.h"

// One row of the permission popup: an icon and a rich-text line.
class PermissionItem : public engine::Component {
public:
    engine::Ref<engine::Image> m_IconImage;
    engine::Ref<engine::Text> m_Content;

    void Setting(const std::string& image, const std::string& text);
};
