/*
 * Stores a device's note with its indent already built in.
 */
#include "gui/device.h"

void Device::SetNote(const QString& note) { note_ = note.isEmpty() ? QString() : "  " + note; }
