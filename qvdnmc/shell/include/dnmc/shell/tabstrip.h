// The tab strip of the main window (nine strips under the grid) and of the print dialog: a
// QTabBar that raises its click event synchronously, also when code selects a tab.
#pragma once

#include <QStaticText>
#include <QTabBar>
#include <functional>
#include <span>
#include <vector>

namespace dnmc {

class TabStrip : public QTabBar {
public:
    TabStrip(std::span<const char* const> tabs, QWidget* parent);

    /// The selected tab, counted from 0; a hidden strip keeps its tab.
    int CurrentTab() const { return currentIndex(); }
    /// Selects a tab. Selecting another tab than the selected one raises TabClick before this
    /// returns, whether the strip is visible or not, just as a click on that tab does;
    /// selecting the selected tab raises nothing.
    void CurrentTab(int tab);

    /// Shown with Visible by the program; read back as the record of which trust sub-strip is
    /// on view. It changes nothing in the strip's look.
    bool TabsShown() const { return m_tabsShown; }
    void TabsShown(bool shown) { m_tabsShown = shown; }
    /// A strip that is not visible is not drawn and takes no clicks.
    bool Visible() const { return !isHidden(); }
    void Visible(bool visible) { setVisible(visible); }
    /// Set on six strips at the first load; stored only.
    void DefaultMember(bool on) { m_defaultMember = on; }
    bool DefaultMember() const { return m_defaultMember; }

    /// Place and size in twips within the parent.
    int Left() const;
    void Left(int twips);
    int Top() const;
    void Top(int twips);
    int Width() const;
    void Width(int twips);
    int Height() const;
    /// The strip's fixed height (its design value).
    void Height(int twips);

    /// Raised when the selected tab changes, by a click, a key or code.
    std::function<void()> TabClick;

protected:
    /// The mouse wheel scrolls the grid, never the strip's tabs: a sheet changes only when the
    /// user picks a tab.
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int kPadding = 9;    // pixels left and right of a caption
    static constexpr int kMinPadding = 3; // the least padding of a strip narrowed to fit
    void prepareCaptions();
    /// Fits every caption into the strip's width: less padding first, then a smaller font
    /// (never below the smallest legible one), so that no caption is cut short.
    void fitCaptions();
    int captionsWidth(const QFont& font, int padding) const;

    std::vector<QStaticText> m_captions; // each tab's caption, laid out once
    QFont m_designFont;                  // the font that fits the strip's height
    int m_padding = kPadding;
    bool m_tabsShown = true;
    bool m_defaultMember = true;
};

} // namespace dnmc
