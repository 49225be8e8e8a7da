#pragma once

#include <QString>

// One web link of the compatibility response.
struct URLLinkInfo {
  QString Url;
  QString DisplayText;
};
