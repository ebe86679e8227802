// Placing the estate windows' controls by places and sizes in twips, and their colours written
// &H00BBGGRR. Centring a window and the twips conversion are the program's (CenterForm,
// twipsToPixels).
#pragma once

#include "dnmc/case/formplacement.h"

#include <cstdint>

class QColor;
class QWidget;

namespace dnmc::estate {

/// Places a widget by its left, top, width and height in twips within its parent.
void placeTwips(QWidget& widget, int left, int top, int width, int height);

/// A colour written &H00BBGGRR.
QColor colorOf(std::int64_t bgr);

} // namespace dnmc::estate
