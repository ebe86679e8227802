// The help viewer: help windows that show the topics of our help files, one main window per
// file and one per named window ("MKTRVDNM.HLP>tour").
#pragma once

#include "uiservices/helpfile.h"

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <utility>

class QLineEdit;
class QListWidget;
class QTextBrowser;
class QUrl;

namespace ui {

/// One help window: the topic list with a search box on the left, the topic on the right.
/// Esc closes it, as its close box does.
class HelpWindow : public QWidget {
public:
    HelpWindow(HelpFile file, const std::string& path, const std::string& windowName);

    void showContents();
    /// Fills the search box with `key` (may be empty), lists the topics that match and leaves
    /// the keyboard in the search box, ready to type.
    void showSearch(const std::string& key);
    /// Shows a topic. A line "- <title>" that names another topic of the file is a link to it.
    void showTopic(const HelpTopic& topic);
    /// Places the window, not yet shown, centred over `anchor` (null: over its screen) and
    /// inside that screen.
    void centreOver(const QWidget* anchor);

    const HelpFile& file() const { return m_file; }
    /// The context number of the topic on view.
    std::int32_t currentContext() const { return m_current; }
    QString searchText() const;
    /// The titles listed on the left, in order.
    QStringList listedTitles() const;

private:
    void fillList(const std::string& key);
    void bringUp();
    void followLink(const QUrl& link);

    HelpFile m_file;
    QLineEdit* m_search;
    QListWidget* m_list;
    QTextBrowser* m_text;
    std::int32_t m_current = 0;
};

class HelpViewer {
public:
    ~HelpViewer();

    /// The window of a file and window name, made with `file` when there is none yet.
    HelpWindow* open(const std::string& path, const std::string& windowName, HelpFile file);
    /// The window of a file and window name, or null.
    HelpWindow* window(const std::string& path, const std::string& windowName) const;
    /// Closes every help window.
    void quit();

private:
    std::map<std::pair<std::string, std::string>, QPointer<HelpWindow>> m_windows;
};

} // namespace ui
