/*
 * Builds the help windows that show a parsed HelpFile: a search box and a topic list on the left,
 * and the chosen topic as escaped HTML on the right. Typing in the search box refills the list
 * from HelpFile::search. Choosing a row, clicking a "topic:" link, showContents and showSearch all
 * go through showTopic, which records the current context, renders the topic and selects its row.
 * HelpViewer keeps one window per pair of path and window name, held by QPointer, so a window the
 * user closed (and so deleted) is made anew on the next open. quit closes every live window and
 * forgets them all.
 */
#include "helpviewer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

namespace ui {

namespace {

/// A link to a topic: "topic:" and its context number.
constexpr QLatin1String kTopicScheme("topic");
/// The topic pane's width and the window's height, in pixels.
constexpr int kTextWidth = 520;
constexpr int kWindowHeight = 560;

/// The topic of a title, or null.
const HelpTopic* topicTitled(const HelpFile& file, std::string_view title) {
    // When several topics share a title, the first in file order is returned.
    for (const HelpTopic& topic : file.topics()) {
        if (topic.title == title) {
            return &topic;
        }
    }
    return nullptr;
}

/// A topic as the viewer shows it: the title as a heading, the text's paragraphs, and each line
/// "- <title>" of another topic as a link to it. The help file's text is never read as markup.
QString topicHtml(const HelpFile& file, const HelpTopic& topic) {
    // A paragraph is always open: each blank line closes it and opens the next, and other lines
    // within a paragraph are joined by <br>. For example, the text "a\nb\n\nc" gives
    // "<p>a<br>b</p><p>c</p>".
    QString html = "<h3>" + QString::fromStdString(topic.title).toHtmlEscaped() + "</h3><p>";
    bool lineOpen = false;
    std::string_view text = topic.text;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without LF is taken whole, and a final LF leaves the text empty, so no
        // trailing empty paragraph is added.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Drops the CR of CRLF line ends.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            html += "</p><p>";
            lineOpen = false;
            continue;
        }
        if (lineOpen) {
            html += "<br>";
        }
        lineOpen = true;
        const HelpTopic* target =
            line.starts_with("- ") ? topicTitled(file, line.substr(2)) : nullptr;
        // A line naming its own topic, or a title no topic has, is shown as plain text. A link
        // reads like "topic:553".
        if (target != nullptr && target != &topic) {
            html += QStringLiteral("&nbsp;&nbsp;&bull;&nbsp;<a href=\"%1:%2\">%3</a>")
                        .arg(kTopicScheme)
                        .arg(target->context)
                        .arg(QString::fromStdString(target->title).toHtmlEscaped());
        } else {
            // The size is passed explicitly because a string_view need not end in a NUL.
            html += QString::fromUtf8(line.data(), qsizetype(line.size())).toHtmlEscaped();
        }
    }
    return html + "</p>";
}

} // namespace

HelpWindow::HelpWindow(HelpFile file, const std::string& path, const std::string& windowName)
    : m_file(std::move(file)), m_search(new QLineEdit), m_list(new QListWidget),
      m_text(new QTextBrowser) {
    // Closing deletes the window, and HelpViewer's QPointer to it then reads as null.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QString::fromStdString(windowName.empty() ? "help" : windowName));
    QString caption = QString::fromStdString(m_file.title());
    if (caption.isEmpty()) {
        // Without a @title, the caption is the file name, the part of the path after its last '/'.
        caption = QString::fromStdString(path).section('/', -1);
    }
    setWindowTitle(caption);

    m_search->setPlaceholderText(QStringLiteral("Type a word to find"));
    m_search->setClearButtonEnabled(true);
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(m_search);
    leftLayout->addWidget(m_list);
    // The browser does not follow links itself; followLink turns "topic:" links into topics.
    m_text->setOpenLinks(false);
    connect(m_text, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& link) { followLink(link); });
    auto* splitter = new QSplitter;
    splitter->addWidget(left);
    splitter->addWidget(m_text);
    splitter->setStretchFactor(1, 3);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(splitter);

    // The topic list is as wide as its longest title, so every title shows whole.
    const QFontMetrics metrics(m_list->font());
    int widest = metrics.horizontalAdvance(m_search->placeholderText());
    for (const HelpTopic& topic : m_file.topics()) {
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdString(topic.title)));
    }
    // The width is the widest title (or the placeholder), plus both frames, the scroll bar and 16
    // pixels to spare.
    const int listWidth =
        widest + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + 16;
    left->setMinimumWidth(listWidth);
    splitter->setSizes({listWidth, kTextWidth});
    resize(listWidth + kTextWidth + splitter->handleWidth() + layout->contentsMargins().left() +
               layout->contentsMargins().right(),
           kWindowHeight);

    // Esc closes the window, whichever of its parts has the keyboard.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);

    connect(m_search, &QLineEdit::textChanged, this,
            [this](const QString& text) { fillList(text.toStdString()); });
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has been emptied.
        if (row < 0) {
            return;
        }
        // Each row carries its topic's context number under Qt::UserRole, as set by fillList.
        if (const HelpTopic* topic = m_file.topic(m_list->item(row)->data(Qt::UserRole).toInt())) {
            showTopic(*topic);
        }
    });
    // An empty key lists every topic.
    fillList({});
}

void HelpWindow::fillList(const std::string& key) {
    // Blocks currentRowChanged while the list is rebuilt, so rebuilding it shows no topic.
    QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const HelpTopic* topic : m_file.search(key)) {
        auto* item = new QListWidgetItem(QString::fromStdString(topic->title), m_list);
        item->setData(Qt::UserRole, topic->context);
    }
}

void HelpWindow::bringUp() {
    // Asked from inside a modal dialog (its Help button), the help window must take input
    // too, so it is modal above that dialog until it is closed.
    QWidget* modal = QApplication::activeModalWidget();
    // Modality is set only while the window is hidden, before its first showing above a modal
    // dialog.
    if (!isVisible() && modal != nullptr && modal != this) {
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    raise();
    activateWindow();
}

void HelpWindow::followLink(const QUrl& link) {
    bool ok = false;
    // For "topic:553" the path is "553". A link of another scheme, or a path that is not a number,
    // is ignored.
    const int context = link.path().toInt(&ok);
    if (link.scheme() != kTopicScheme || !ok) {
        return;
    }
    if (const HelpTopic* topic = m_file.topic(context)) {
        showTopic(*topic);
    }
}

void HelpWindow::centreOver(const QWidget* anchor) {
    QScreen* screen = anchor != nullptr ? anchor->screen() : this->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    // Without any screen, a 1024 by 768 area is assumed.
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    // Room on the screen for the frame the window manager adds around the window.
    resize(std::min(width(), area.width() * 9 / 10), std::min(height(), area.height() * 9 / 10));
    const QPoint centre = anchor != nullptr ? anchor->frameGeometry().center() : area.center();
    QRect place(QPoint(0, 0), size());
    place.moveCenter(centre);
    // Keeps the window inside the area. For an area 1920 wide and a window 800 wide, the left edge
    // is clamped to between 0 and 1120.
    place.moveLeft(std::clamp(place.left(), area.left(), area.right() - place.width() + 1));
    place.moveTop(std::clamp(place.top(), area.top(), area.bottom() - place.height() + 1));
    move(place.topLeft());
}

void HelpWindow::showContents() {
    m_search->clear();
    if (const HelpTopic* topic = m_file.contentsTopic()) {
        showTopic(*topic);
    }
    bringUp();
}

void HelpWindow::showSearch(const std::string& key) {
    m_search->setText(QString::fromStdString(key));
    fillList(key);
    // The contents topic is shown only while the current context is 0.
    if (m_current == 0) {
        if (const HelpTopic* topic = m_file.contentsTopic()) {
            showTopic(*topic); // something to read beside the list
        }
    }
    bringUp();
    m_search->setFocus(Qt::ShortcutFocusReason);
    m_search->selectAll(); // typing replaces the key filled in
}

void HelpWindow::showTopic(const HelpTopic& topic) {
    m_current = topic.context;
    m_text->clear();
    m_text->setHtml(topicHtml(m_file, topic));
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toInt() == topic.context) {
            // Keeps setCurrentRow from emitting currentRowChanged, which would call showTopic
            // again.
            QSignalBlocker blocker(m_list);
            m_list->setCurrentRow(row);
        }
    }
    bringUp();
}

QString HelpWindow::searchText() const {
    return m_search->text();
}

QStringList HelpWindow::listedTitles() const {
    QStringList titles;
    for (int row = 0; row < m_list->count(); ++row) {
        titles << m_list->item(row)->text();
    }
    return titles;
}

HelpViewer::~HelpViewer() {
    // Windows still open are closed along with the viewer.
    quit();
}

HelpWindow* HelpViewer::open(const std::string& path, const std::string& windowName,
                             HelpFile file) {
    // operator[] adds an empty slot for a new key. A window is built only when the slot is null;
    // otherwise the live window is reused and `file` is dropped.
    QPointer<HelpWindow>& slot = m_windows[{path, windowName}];
    if (!slot) {
        slot = new HelpWindow(std::move(file), path, windowName);
    }
    return slot;
}

HelpWindow* HelpViewer::window(const std::string& path, const std::string& windowName) const {
    auto it = m_windows.find({path, windowName});
    // data() is null for a window that has been closed since it was opened.
    return it == m_windows.end() ? nullptr : it->second.data();
}

void HelpViewer::quit() {
    for (auto& [key, window] : m_windows) {
        if (window) {
            // Each window's pointer is checked first, since windows the user closed are already
            // gone.
            window->close(); // deletes it
        }
    }
    m_windows.clear();
}

} // namespace ui
