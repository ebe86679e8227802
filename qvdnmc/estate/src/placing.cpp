#include "placing.h"

#include <QColor>
#include <QWidget>

namespace dnmc::estate {

void placeTwips(QWidget& widget, int left, int top, int width, int height) {
    widget.setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                       twipsToPixels(height));
}

QColor colorOf(std::int64_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

} // namespace dnmc::estate
