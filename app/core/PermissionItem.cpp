/*
 * Fills a permission row, skipping whichever of its two widgets is not set.
 */
#include "app/core/PermissionItem.h"

void PermissionItem::Setting(const std::string& image, const std::string& text) {
    if (m_IconImage) m_IconImage->sprite = image;
    if (m_Content) {
        m_Content->richText = true;
        m_Content->text = text;
    }
}
