#pragma once

#include <QString>

// What a label shows for a text with keyboard-mnemonic markers: "&&" is a literal "&", a single
// "&" only marks the next character and is not shown.
QString MnemonicDisplayText(const QString& text);
