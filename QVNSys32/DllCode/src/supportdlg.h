// The technical-support dialog and the wait window of QVNSys32.
//
// CSupportDlg shows the short report in a read-only text box, lets the user choose the
// product folder (Browse) and the file view of the product file check, and writes and opens
// the full report (Report). Every desktop request (message box, folder chooser, opening the
// report) goes through ui::UiServices, so tests drive the dialog with the scripted services.
#pragma once

#include <functional>

#include <QDialog>

#include "supportreport.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class UiServices;
}

namespace qvnsys {

/// Title of the library's message boxes.
inline constexpr const char* kLibraryTitle = "QVNSys32";

/// The small frameless "Please wait" window shown while a report is built.
class CWaitDlg : public QDialog {
    Q_OBJECT
public:
    CWaitDlg();
};

class CSupportDlg : public QDialog {
    Q_OBJECT
public:
    /// The dialog over `parent` (may be null); nothing is gathered until OnInitDialog.
    CSupportDlg(ui::UiServices& ui, QWidget* parent);

    /// The report state: the exports set the product folder and the extra-text flag here.
    SupportReport& report() { return m_report; }

    /// Replaces the probe of this machine (tests give fixed facts). BuildReport calls it.
    void setMachineProbe(std::function<MachineFacts()> probe) { m_probe = std::move(probe); }

    /// Gathers the folders and the machine's facts and shows the short report. DoModal runs
    /// it before the dialog shows.
    void OnInitDialog();

    /// OnInitDialog, then the dialog modally; returns when the user closes it.
    int DoModal();

    /// Builds the short report into the text box, or the full report into QVNOstrelle.txt
    /// (opened with the desktop's handler when `openFile`), from the machine's facts read
    /// afresh; a disk whose size cannot be read is told in a "GetLastError" message box. A
    /// report file that cannot be written anywhere is reported in a message box and not
    /// opened.
    void BuildReport(bool fileForm, bool openFile);

    void OnReport();
    void OnFileView();
    void OnBrowse();
    void OnCloseButton();

    // The controls, by the roles of the dialog template.
    QPushButton* m_btnReport = nullptr;
    QPlainTextEdit* m_txtReport = nullptr;
    QLabel* m_lblSupport1 = nullptr;
    QLabel* m_lblSupport2 = nullptr;
    QPushButton* m_btnClose = nullptr;
    QRadioButton* m_optAllFiles = nullptr;
    QRadioButton* m_optDifferentFiles = nullptr;
    QGroupBox* m_fraPreferences = nullptr;
    QPushButton* m_btnBrowse = nullptr;
    QLabel* m_lblPreferences = nullptr;

private:
    void updateControls();

    ui::UiServices& m_ui;
    SupportReport m_report;
    std::function<MachineFacts()> m_probe;
};

/// The facts of this machine including the primary screen and the system font size, which
/// need a running QApplication (left unset without one).
MachineFacts probeMachineWithDisplay();

}  // namespace qvnsys
