// The UI services the exports use when the library runs inside a real program.
#pragma once

#include <memory>

namespace ui {
class UiServices;
}

namespace qvnsys {

/// The desktop's UI services (needs a running QApplication).
std::unique_ptr<ui::UiServices> makeDesktopUi();

}  // namespace qvnsys
