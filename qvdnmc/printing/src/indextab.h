// A tab strip of pages whose captions stand in rows of three above the page on view, so that
// long captions are never cut or scrolled away, with the tab-click event of the print dialog.
#pragma once

#include <QWidget>
#include <functional>
#include <vector>

class QButtonGroup;
class QGridLayout;
class QPushButton;
class QStackedWidget;

namespace dnmc {

class IndexTab : public QWidget {
public:
    explicit IndexTab(QWidget* parent = nullptr);

    /// Adds a page with its caption; the first page added is on view. Returns its index.
    int addTab(QWidget* page, const QString& caption);
    /// The page on view, from 0.
    int CurrentTab() const;
    /// Brings a page into view; a change raises TabClick before the call returns.
    void CurrentTab(int tab);
    /// The caption button of a page (what the user clicks).
    QPushButton* tabButton(int tab) const;
    int count() const;

    /// Raised when another page comes into view, by a click or by code.
    std::function<void()> TabClick;

private:
    static constexpr int kTabsPerRow = 3;
    // The caption of the page on view is bold.
    void showSelected();

    QGridLayout* m_captions;
    QButtonGroup* m_group;
    QStackedWidget* m_pages;
    std::vector<QPushButton*> m_buttons;
};

} // namespace dnmc
