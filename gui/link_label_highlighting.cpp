/*
 * Recolours the link it is handed and keeps no state per link, so one object can serve several
 * links at once.
 */
#include "gui/link_label_highlighting.h"

#include "gui/link_label.h"

namespace {

const QColor kAquamarine(127, 255, 212);

}  // namespace

LinkLabelHighlighting::LinkLabelHighlighting(const QColor& initialColor)
    : _initialColor(initialColor) {}

void LinkLabelHighlighting::HandleMouseHover(LinkLabel* sender) const {
  sender->SetLinkColor(kAquamarine);
}

void LinkLabelHighlighting::HandleMouseLeave(LinkLabel* sender) const {
  sender->SetLinkColor(_initialColor);
}
