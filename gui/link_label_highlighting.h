#pragma once

#include <QColor>

class LinkLabel;

// Hover colouring shared by all links of a window: aquamarine while the mouse rests on a
// link, the colour given at construction once it leaves.
class LinkLabelHighlighting {
 public:
  explicit LinkLabelHighlighting(const QColor& initialColor);

  void HandleMouseHover(LinkLabel* sender) const;
  void HandleMouseLeave(LinkLabel* sender) const;

 private:
  QColor _initialColor;
};
