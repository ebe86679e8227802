#include "desktopui.h"

#if __has_include("uiservices/qtuiservices.h")
#include "uiservices/qtuiservices.h"

namespace qvnsys {

std::unique_ptr<ui::UiServices> makeDesktopUi()
{
    return std::make_unique<ui::QtUiServices>();
}

}  // namespace qvnsys

#else
// Until the Qt implementation of the UI services is part of the build: the few requests the
// support library makes, answered with Qt's own dialogs.
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#include "uiservices/uiservices.h"

namespace qvnsys {

namespace {

class LibraryUi : public ui::UiServices {
public:
    ui::Answer messageBox(const ui::MessageBox& box) override
    {
        QMessageBox::warning(QApplication::activeWindow(), QString::fromStdString(box.title),
                             QString::fromStdString(box.text));
        return ui::Answer::OK;
    }
    void beep() override { QApplication::beep(); }
    std::optional<std::string> browseForFolder(const ui::FolderRequest& request) override
    {
        const QString folder = QFileDialog::getExistingDirectory(
            QApplication::activeWindow(), QString::fromStdString(request.title),
            QString::fromStdString(request.initialFolder));
        if (folder.isEmpty())
            return std::nullopt;
        return folder.toStdString();
    }
    bool openDocument(const std::string& path) override
    {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    }
};

}  // namespace

std::unique_ptr<ui::UiServices> makeDesktopUi()
{
    return std::make_unique<LibraryUi>();
}

}  // namespace qvnsys
#endif
