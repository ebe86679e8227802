// The three C exports. Each call builds its own dialog or report and discards it before
// returning.
#include "QVNSys32/QVNSys32.h"

#include <cstdio>

#include <QApplication>

#include "supportdlg.h"
#include "uiservices/qtuiservices.h"

namespace {

bool haveWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void showSupportDialog(const char* productPath, void* parentWindow, const char* extraText)
{
    constexpr const char* kNoWindow = "Unable to display the QVNOstrelle dialog.";
    if (!haveWidgets()) {
        std::fprintf(stderr, "%s\n", kNoWindow);
        return;
    }
    ui::QtUiServices ui;
    if (!parentWindow) {
        ui.messageBox({kNoWindow, qvnsys::kLibraryTitle, ui::Buttons::OK, ui::Icon::Exclamation});
        return;
    }
    qvnsys::CSupportDlg dialog(ui, static_cast<QWidget*>(parentWindow));
    ui.setOwner(&dialog);  // the dialog's own message boxes and folder chooser sit over it
    dialog.report().m_strProductDir = productPath ? productPath : "";
    dialog.report().m_strSysOutFlag = extraText ? extraText : "";
    dialog.DoModal();
}

}  // namespace

extern "C" {

void GetAppInfo(const char* productPath, void* parentWindow)
{
    showSupportDialog(productPath, parentWindow, nullptr);
}

void GetAppInfoEx(const char* productPath, void* parentWindow, const char* extraText)
{
    showSupportDialog(productPath, parentWindow, extraText);
}

void WriteAppInfoToFile(const char* productPath)
{
    const std::string folder = productPath ? productPath : "";
    if (haveWidgets()) {
        // The dialog object serves the report and the wait window; its window never shows.
        ui::QtUiServices ui;
        qvnsys::CSupportDlg dialog(ui, nullptr);
        dialog.report().setProductDir(folder);
        dialog.BuildReport(true, false);
        return;
    }
    qvnsys::SupportReport report;
    report.setProductDir(folder);
    report.m_facts = qvnsys::probeMachine();
    report.BuildReportText(true);
    const qvnsys::ReportFileResult result = qvnsys::WriteReportFile(report);
    if (!result.written)
        std::fprintf(stderr, "%s\n", result.message.c_str());
}

}  // extern "C"
