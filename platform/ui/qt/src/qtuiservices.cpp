#include "uiservices/qtuiservices.h"

#include "helpviewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>

namespace ui {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

/// The room a window manager's title bar takes besides the title: the window's icon and its
/// close box, with their margins (pixels).
constexpr int kTitleBarRoom = 120;

/// The height a window manager's frame adds to a window (pixels): the allowance Qt itself makes
/// when it places a dialog whose frame it does not know yet.
constexpr int kFrameHeight = 40;

/// The fewest lines of a message that stay in view, however small the screen.
constexpr int kFewestLinesInView = 3;

/// A message box that fits the screen it is shown on. A message that would make the box taller
/// than the screen's available height shows in a scrolling area of the box's width, at its first
/// line, and the box is made short enough that its buttons stay in view; any other message shows
/// as the plain QMessageBox does.
class FittingMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // QMessageBox sizes itself to its text as it is shown (on a layout request), and QDialog
        // then places it on the screen: the size is worked out first, so that a box too tall is
        // cut down before it is placed.
        QEvent sizeToText(QEvent::LayoutRequest);
        QMessageBox::event(&sizeToText);
        fitScreen();
        QMessageBox::showEvent(event);
    }

private:
    void fitScreen() {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const int room = screen()->availableGeometry().height() - kFrameHeight;
        if (m_scroll != nullptr || grid == nullptr || label == nullptr || height() <= room) {
            return;
        }
        grid->setGeometry(rect());
        const int besideText = height() - label->height();
        const int inView =
            std::max(room - besideText, label->fontMetrics().lineSpacing() * kFewestLinesInView);

        // The text as the box's own label shows it, in the same place, but scrolling.
        auto* text = new QLabel(label->text());
        text->setTextFormat(label->textFormat());
        text->setWordWrap(label->wordWrap());
        text->setAlignment(label->alignment());
        text->setTextInteractionFlags(label->textInteractionFlags());
        text->setOpenExternalLinks(label->openExternalLinks());
        text->setContentsMargins(label->contentsMargins());
        m_scroll = new QScrollArea;
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_scroll->setWidgetResizable(true);
        m_scroll->setWidget(text);
        // The box's own background behind the text, as behind its label.
        m_scroll->viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
        m_scroll->setFixedSize(label->width() + m_scroll->verticalScrollBar()->sizeHint().width(),
                               inView);

        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(label), &row, &column, &rowSpan, &columnSpan);
        label->hide();
        grid->addWidget(m_scroll, row, column, rowSpan, columnSpan);
        // Shown now, not once the event loop runs, so that the box is sized with it; what the
        // box's other rows take beside the text may differ by a few pixels from before.
        m_scroll->show();
        QEvent sizeAgain(QEvent::LayoutRequest);
        QMessageBox::event(&sizeAgain);
        if (height() > room) {
            m_scroll->setFixedHeight(
                std::max(inView - (height() - room), label->fontMetrics().lineSpacing()));
        }
    }

    QScrollArea* m_scroll = nullptr;
};

QMessageBox::StandardButton standardButton(Answer answer) {
    switch (answer) {
    case Answer::OK:
        return QMessageBox::Ok;
    case Answer::Cancel:
        return QMessageBox::Cancel;
    case Answer::Abort:
        return QMessageBox::Abort;
    case Answer::Retry:
        return QMessageBox::Retry;
    case Answer::Ignore:
        return QMessageBox::Ignore;
    case Answer::Yes:
        return QMessageBox::Yes;
    case Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

QMessageBox::Icon messageIcon(Icon icon) {
    switch (icon) {
    case Icon::None:
        return QMessageBox::NoIcon;
    case Icon::Critical:
        return QMessageBox::Critical;
    case Icon::Question:
        return QMessageBox::Question;
    case Icon::Exclamation:
        return QMessageBox::Warning;
    case Icon::Information:
        return QMessageBox::Information;
    }
    return QMessageBox::NoIcon;
}

/// Whether `path` lies in `root` or below it (both absolute and clean).
bool isInside(const QString& path, const QString& root) {
    QString clean = QDir::cleanPath(path);
    QString base = QDir::cleanPath(root);
    return clean == base || clean.startsWith(base.endsWith('/') ? base : base + '/');
}

/// "Description (*.a *.b)" for each pair of a filter text.
QStringList nameFilters(const std::string& filter) {
    QStringList filters;
    for (const FileFilter& entry : parseFilter(filter)) {
        QStringList patterns;
        for (const std::string& pattern : entry.patterns) {
            patterns << qs(pattern);
        }
        filters << qs(entry.description) + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

bool looksLikeUrl(const std::string& text) {
    QUrl url(qs(text), QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && !url.isLocalFile() &&
           (text.find("://") != std::string::npos || url.scheme() == "mailto");
}

int qtKey(const KeyStroke& stroke) {
    switch (stroke.keyCode) {
    case 13:
        return Qt::Key_Return;
    case 9:
        return stroke.shift ? Qt::Key_Backtab : Qt::Key_Tab;
    case 27:
        return Qt::Key_Escape;
    case 8:
        return Qt::Key_Backspace;
    case 46:
        return stroke.character ? int(stroke.character) : Qt::Key_Delete;
    case 45:
        return stroke.character ? int(stroke.character) : Qt::Key_Insert;
    case 36:
        return stroke.character ? int(stroke.character) : Qt::Key_Home;
    case 35:
        return stroke.character ? int(stroke.character) : Qt::Key_End;
    case 33:
        return stroke.character ? int(stroke.character) : Qt::Key_PageUp;
    case 34:
        return stroke.character ? int(stroke.character) : Qt::Key_PageDown;
    case 38:
        return stroke.character ? int(stroke.character) : Qt::Key_Up;
    case 40:
        return stroke.character ? int(stroke.character) : Qt::Key_Down;
    case 37:
        return stroke.character ? int(stroke.character) : Qt::Key_Left;
    case 39:
        return stroke.character ? int(stroke.character) : Qt::Key_Right;
    default:
        break;
    }
    if (stroke.keyCode >= 112 && stroke.keyCode <= 123) {
        return Qt::Key_F1 + (stroke.keyCode - 112);
    }
    // Letters, digits and other printable characters: Qt's key is the upper-case character.
    char c = stroke.character ? stroke.character : static_cast<char>(stroke.keyCode);
    return QChar(c).toUpper().unicode();
}

QString keyText(const KeyStroke& stroke) {
    if (stroke.character) {
        QChar c(stroke.character);
        return QString(stroke.shift ? c.toUpper() : c);
    }
    switch (stroke.keyCode) {
    case 13:
        return QStringLiteral("\r");
    case 9:
        return QStringLiteral("\t");
    case 27:
        return QString(QChar(27));
    case 8:
        return QString(QChar(8));
    default:
        return {};
    }
}

} // namespace

QtUiServices::QtUiServices(QWidget* owner)
    : m_owner(owner), m_help(std::make_unique<HelpViewer>()) {
    if (QCoreApplication::instance()) {
        m_helpFolders.push_back(QCoreApplication::applicationDirPath().toStdString());
    }
}

QtUiServices::~QtUiServices() {
    for (auto& [id, timer] : m_timers) {
        delete timer;
    }
}

void QtUiServices::setHelpFolders(std::vector<std::string> folders) {
    m_helpFolders = std::move(folders);
}

Answer QtUiServices::messageBox(const MessageBox& box) {
    FittingMessageBox dialog(messageIcon(box.icon), qs(box.title), qs(box.text),
                             QMessageBox::NoButton, m_owner);
    std::vector<Answer> offered = answersOf(box.buttons);
    std::map<QAbstractButton*, Answer> answerOf;
    for (Answer answer : offered) {
        answerOf[dialog.addButton(standardButton(answer))] = answer;
    }
    const Answer byDefault = defaultAnswer(box);
    dialog.setDefaultButton(qobject_cast<QPushButton*>(dialog.button(standardButton(byDefault))));
    // The box is at least as wide as its title with the frame's buttons beside it, so the
    // window manager never cuts the title short (a box's own layout sizes it by its text).
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
        QFont titleFont = dialog.font();
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(qs(box.title));
        grid->addItem(new QSpacerItem(titleWidth + kTitleBarRoom, 0, QSizePolicy::Minimum,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Escape answers Cancel where the box has it, and OK on a box of OK alone.
    if (QAbstractButton* cancel = dialog.button(QMessageBox::Cancel)) {
        dialog.setEscapeButton(cancel);
    } else if (offered.size() == 1) {
        dialog.setEscapeButton(dialog.button(standardButton(offered[0])));
    }
    dialog.exec();
    auto it = answerOf.find(dialog.clickedButton());
    if (it != answerOf.end()) {
        return it->second;
    }
    // Closed without a button: what Escape would have given, else the default button.
    bool hasCancel = dialog.button(QMessageBox::Cancel) != nullptr;
    return hasCancel ? Answer::Cancel : byDefault;
}

void QtUiServices::beep() {
    QApplication::beep();
}

std::optional<std::string> QtUiServices::browseForFolder(const FolderRequest& request) {
    QString root = request.root.empty() ? QString() : QDir::cleanPath(qs(request.root));
    QFileDialog dialog(m_owner, qs(request.title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    dialog.setLabelText(QFileDialog::LookIn, qs(request.title));
    QString start = qs(request.initialFolder);
    if (start.isEmpty() || !QFileInfo(start).isDir() ||
        (!root.isEmpty() && !isInside(start, root))) {
        start = root.isEmpty() ? QDir::homePath() : root;
    }
    dialog.setDirectory(start);
    if (!root.isEmpty()) {
        dialog.setSidebarUrls({QUrl::fromLocalFile(root)});
        // The chooser may not leave its root: a step above it goes back into it.
        QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog,
                         [&dialog, root](const QString& folder) {
                             if (!isInside(folder, root)) {
                                 dialog.setDirectory(root);
                             }
                         });
    }
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        QString chosen = QDir::cleanPath(dialog.selectedFiles().first());
        if (root.isEmpty() || isInside(chosen, root)) {
            return chosen.toStdString();
        }
        dialog.setDirectory(root); // a folder outside the root is not taken: choose again
    }
}

std::string QtUiServices::fileDialog(const FileDialogRequest& request) {
    const bool save = request.mode == FileDialogMode::Save;
    QString title = qs(request.title);
    if (title.isEmpty()) {
        title = save ? QStringLiteral("Save As") : QStringLiteral("Open");
    }
    QFileDialog dialog(m_owner, title);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(!save && (request.flags & kOfnFileMustExist) ? QFileDialog::ExistingFile
                                                                    : QFileDialog::AnyFile);
    if (save && !(request.flags & kOfnOverwritePrompt)) {
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    QStringList filters = nameFilters(request.filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
    }
    if (!request.defaultExt.empty()) {
        dialog.setDefaultSuffix(qs(request.defaultExt));
    }
    QString fileName = qs(request.fileName);
    if (!request.initialFolder.empty()) {
        dialog.setDirectory(qs(request.initialFolder));
    } else if (QFileInfo(fileName).isAbsolute()) {
        dialog.setDirectory(QFileInfo(fileName).absolutePath());
    }
    if (!fileName.isEmpty()) {
        dialog.selectFile(fileName);
    }
    if (request.flags & kOfnShowHelp) {
        HelpRequest help{HelpCommand::Context, request.helpFile, request.helpContext, {}};
        auto showTopic = [this, help] { showHelp(help); };
        if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
            QPushButton* button = buttons->addButton(QDialogButtonBox::Help);
            QObject::connect(button, &QPushButton::clicked, &dialog, showTopic);
        }
        auto* f1 = new QShortcut(QKeySequence::HelpContents, &dialog);
        QObject::connect(f1, &QShortcut::activated, &dialog, showTopic);
    }

    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            if (request.cancelError) {
                throw CancelError();
            }
            return {};
        }
        QString chosen = dialog.selectedFiles().first();
        if ((request.flags & kOfnPathMustExist) && !QFileInfo(chosen).absoluteDir().exists()) {
            messageBox({"The folder \"" + QFileInfo(chosen).absolutePath().toStdString() +
                            "\" does not exist.\nChoose a folder that exists.",
                        title.toStdString(), Buttons::OK, Icon::Exclamation});
            continue;
        }
        return chosen.toStdString();
    }
}

TimerId QtUiServices::startTimer(int intervalMs, std::function<void()> callback) {
    TimerId id = m_nextTimer++;
    auto* timer = new QTimer;
    timer->setSingleShot(true);
    timer->setInterval(std::max(intervalMs, 0));
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, callback = std::move(callback)] {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) {
            return;
        }
        it->second->deleteLater();
        m_timers.erase(it);
        callback();
    });
    m_timers[id] = timer;
    timer->start();
    return id;
}

void QtUiServices::cancelTimer(TimerId id) {
    auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second->stop();
        it->second->deleteLater();
        m_timers.erase(it);
    }
}

void QtUiServices::sendKeys(const std::string& keys) {
    std::vector<KeyStroke> strokes = parseKeys(keys); // a bad key string fails here, at once
    // Queued: the keys reach whichever widget has the focus once the running handler is done.
    QMetaObject::invokeMethod(
        qApp,
        [strokes] {
            for (const KeyStroke& stroke : strokes) {
                QWidget* target = QApplication::focusWidget();
                if (target == nullptr) {
                    return;
                }
                Qt::KeyboardModifiers modifiers;
                if (stroke.shift)
                    modifiers |= Qt::ShiftModifier;
                if (stroke.control)
                    modifiers |= Qt::ControlModifier;
                if (stroke.alt)
                    modifiers |= Qt::AltModifier;
                QKeyEvent press(QEvent::KeyPress, qtKey(stroke), modifiers, keyText(stroke));
                QCoreApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, qtKey(stroke), modifiers, keyText(stroke));
                QCoreApplication::sendEvent(target, &release);
            }
        },
        Qt::QueuedConnection);
}

bool QtUiServices::showHelp(const HelpRequest& request) {
    if (request.command == HelpCommand::Quit) {
        m_help->quit();
        return true;
    }
    auto tell = [this](const std::string& text) {
        messageBox({text, "Help", Buttons::OK, Icon::Exclamation});
        return false;
    };
    HelpTarget target = findHelpFile(request.file, m_helpFolders);
    std::string name = request.file.substr(0, request.file.find('>'));
    if (target.path.empty()) {
        return tell(helpFileMissingMessage(name));
    }
    HelpWindow* window = m_help->window(target.path, target.window);
    std::optional<HelpFile> file;
    if (window == nullptr) {
        QFile input(qs(target.path));
        if (!input.open(QIODevice::ReadOnly)) {
            return tell(helpFileDamagedMessage(target.path, input.errorString().toStdString()));
        }
        QByteArray bytes = input.read(qint64(HelpFile::kMaxFileSize) + 1);
        std::string reason;
        file = HelpFile::parse(std::string_view(bytes.constData(), std::size_t(bytes.size())),
                               &reason);
        if (!file) {
            return tell(helpFileDamagedMessage(target.path, reason));
        }
    }
    const HelpFile& contents = window ? window->file() : *file;
    const HelpTopic* topic = nullptr;
    if (request.command == HelpCommand::Context) {
        topic = contents.topic(request.context);
        if (topic == nullptr) {
            return tell(helpTopicMissingMessage(name, request.context));
        }
    }
    if (window == nullptr) {
        window = m_help->open(target.path, target.window, std::move(*file));
        if (topic) {
            topic = window->file().topic(request.context);
        }
    }
    if (!window->isVisible()) {
        // Over the window that asked (a help window asking for another: the program's).
        QWidget* asking = QApplication::activeWindow();
        if (asking == nullptr || dynamic_cast<HelpWindow*>(asking) != nullptr) {
            asking = m_owner;
        }
        window->centreOver(asking);
    }
    switch (request.command) {
    case HelpCommand::Context:
        window->showTopic(*topic);
        break;
    case HelpCommand::PartialKey:
        window->showSearch(request.key);
        break;
    default:
        window->showContents();
        break;
    }
    return true;
}

std::string QtUiServices::associatedBrowser() {
    QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        return {};
    }
    for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "text/html"}) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), type});
        if (!query.waitForFinished(5000) || query.exitCode() != 0) {
            query.kill();
            continue;
        }
        QString entry = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
        if (entry.isEmpty() || entry.contains('/')) {
            continue;
        }
        // The desktop entry's Exec line names the program; its first word is the program.
        QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
        QFile file(path);
        if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : file.read(1 << 20).split('\n')) {
            if (!line.startsWith("Exec=")) {
                continue;
            }
            QString exec = QString::fromUtf8(line.mid(5)).trimmed();
            QString program =
                exec.startsWith('"') ? exec.section('"', 1, 1) : exec.section(' ', 0, 0);
            if (!QFileInfo(program).isAbsolute()) {
                program = QStandardPaths::findExecutable(program);
            }
            if (!program.isEmpty() && QFileInfo(program).isExecutable()) {
                return program.toStdString();
            }
            break;
        }
    }
    return {};
}

bool QtUiServices::startProgram(const std::string& program, const std::vector<std::string>& args) {
    QStringList arguments;
    for (const std::string& arg : args) {
        arguments << qs(arg);
    }
    return !program.empty() && QProcess::startDetached(qs(program), arguments);
}

bool QtUiServices::openDocument(const std::string& pathOrUrl) {
    auto tell = [this](const std::string& text) {
        messageBox({text, "Dunmarrow", Buttons::OK, Icon::Exclamation});
        return false;
    };
    QString argument;
    if (looksLikeUrl(pathOrUrl)) {
        argument = qs(pathOrUrl);
    } else {
        QFileInfo info(qs(pathOrUrl));
        if (pathOrUrl.empty() || !info.exists()) {
            return tell("Cannot open \"" + pathOrUrl + "\": the file does not exist.");
        }
        // Absolute, so the argument can never be read as an option of the opener.
        argument = info.absoluteFilePath();
    }
    QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        return tell("Cannot open \"" + pathOrUrl +
                    "\": the desktop's opener (xdg-open) is not installed.");
    }
    if (!QProcess::startDetached(opener, {argument})) {
        return tell("Cannot open \"" + pathOrUrl + "\": xdg-open could not be started.");
    }
    return true;
}

Date QtUiServices::today() {
    QDate date = QDate::currentDate();
    return {date.year(), date.month(), date.day()};
}

std::int64_t QtUiServices::now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 m_start)
        .count();
}

} // namespace ui
