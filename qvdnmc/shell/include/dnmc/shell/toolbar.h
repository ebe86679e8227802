// The main window's toolbar: 21 tool definitions with the keys TOOL0000 to TOOL0020, of which
// eight are placed on the bar. A click reports the tool's number (the number in its key), not
// its place; a disabled tool reports nothing.
#pragma once

#include <QToolBar>
#include <array>
#include <functional>

class QAction;

namespace dnmc {

class ToolBar : public QToolBar {
public:
    explicit ToolBar(QWidget* parent);

    /// A placed tool by its position from the left, 0 to 7; set its Enabled with setEnabled.
    QAction* Tool(int position) const;
    /// The tool with this number, or null when that definition is not placed.
    QAction* toolNumber(int number) const;

    /// Place and size in twips within the parent.
    int Height() const;
    void setGeometryTwips(int left, int top, int width, int height);

    /// Raised with the clicked tool's number.
    std::function<void(int tool)> ToolClick;

private:
    std::array<QAction*, 8> m_tools{};
};

} // namespace dnmc
