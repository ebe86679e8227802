/*
 * Shows the support dialog: a small wait box drawn while the report is built, and the main dialog
 * with help texts, a read-only report box, Report, Browse and Close buttons and a choice between
 * all files and differing files. Controls are placed in template dialog units turned into pixels
 * from the dialog font. DoModal runs OnInitDialog before exec; it sets the report's folders and
 * builds the short report into the text box. Browse rebuilds it for a new product folder, while
 * Report builds the file form, writes it and opens the written file. Each build first probes the
 * machine afresh.
 */
#include "supportdlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>

#include "reporttext.h"
#include "uiservices/uiservices.h"

namespace qvnsys {

namespace {

// Dialog units of the templates to pixels: a horizontal unit is a quarter of the font's
// average character width, a vertical unit an eighth of its height.
struct DialogUnits {
    explicit DialogUnits(const QWidget& w)
    {
        const QFontMetrics fm(w.font());
        const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // The 52 letters give the average character width: a 364-pixel sample is 7 pixels each, so
        // 1.75 pixels per unit and a 51-unit button is 89 pixels wide.
        m_x = fm.horizontalAdvance(sample) / 52.0 / 4.0;
        m_y = fm.height() / 8.0;
    }
    QRect rect(int x, int y, int w, int h) const
    {
        return QRect(qRound(x * m_x), qRound(y * m_y), qRound(w * m_x), qRound(h * m_y));
    }
    // These values stay only if the constructor is bypassed; it always replaces both.
    double m_x = 1.5;
    double m_y = 1.5;
};

void centreOnScreen(QWidget& w)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = w.frameGeometry();
        // The available geometry leaves out panels and taskbars, so the window is centred in the
        // usable area.
        frame.moveCenter(screen->availableGeometry().center());
        w.move(frame.topLeft());
    }
}

QString toDisplay(const std::string& report)
{
    std::string text = report;
    std::size_t at = 0;
    // Erasing one character at the match removes the '\r' and leaves the '\n', where the next
    // search resumes; a lone '\r' is kept.
    while ((at = text.find("\r\n", at)) != std::string::npos)
        text.erase(at, 1);
    return QString::fromStdString(text);
}

}  // namespace

MachineFacts probeMachineWithDisplay()
{
    MachineFacts facts = probeMachine();
    // Screen and font facts are added only in a GUI application; otherwise the values from
    // probeMachine stay.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // The logical size times the pixel ratio gives device pixels: 1280x720 at ratio 1.5 is
            // 1920x1080.
            const QSize size = screen->size() * screen->devicePixelRatio();
            facts.screenPixels = std::make_pair(size.width(), size.height());
        }
        // A default font of 16 pixels or less in height counts as small.
        facts.smallSystemFont = QFontMetrics(QApplication::font()).height() <= 16;
    }
    return facts;
}

CWaitDlg::CWaitDlg() : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    const DialogUnits du(*this);
    resize(du.rect(0, 0, 132, 31).size());
    auto* text = new QLabel("Please wait. Now reviewing your system ...", this);
    text->setGeometry(du.rect(28, 6, 98, 16));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* icon = new QLabel(this);
    icon->setGeometry(du.rect(5, 5, 21, 20));
    // The pixmap takes the label's size, so the geometry must be set before it.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon->size()));
    centreOnScreen(*this);
}

CSupportDlg::CSupportDlg(ui::UiServices& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_probe(probeMachineWithDisplay)
{
    setWindowTitle("System Information by QVN");
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    const DialogUnits du(*this);
    resize(du.rect(0, 0, 360, 275).size());

    // Made in the template's tab order.
    m_btnReport = new QPushButton("&Report", this);
    m_btnReport->setGeometry(du.rect(304, 5, 51, 14));
    m_txtReport = new QPlainTextEdit(this);
    m_txtReport->setGeometry(du.rect(4, 60, 298, 142));
    m_txtReport->setReadOnly(true);
    m_txtReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab stops sit 32 horizontal units apart, converted to pixels with the same unit as the
    // layout.
    m_txtReport->setTabStopDistance(32 * du.m_x);  // an edit box's tab stops: 32 units apart
    m_lblSupport1 = new QLabel(
        "The information below may be useful when you need technical support. Call Quorvane "
        "support at 1-800-555-0147, choose option 3 for Dunmarrow; support hours are 8:00 a.m. "
        "to 6:00 p.m. Eastern time, Monday through Friday.",
        this);
    m_lblSupport1->setGeometry(du.rect(6, 5, 295, 29));
    m_lblSupport2 = new QLabel(
        "Click Report, add your name, account number, telephone number and comments to the "
        "report, then print it and fax it to 1-800-555-0148, or save it and e-mail it to "
        "support@quorvane.example.",
        this);
    m_lblSupport2->setGeometry(du.rect(6, 32, 296, 27));
    for (QLabel* label : {m_lblSupport1, m_lblSupport2})
        label->setWordWrap(true);
    m_btnClose = new QPushButton("&Close", this);
    m_btnClose->setGeometry(du.rect(304, 47, 51, 14));
    // As the default button, Close answers the Enter key.
    m_btnClose->setDefault(true);
    m_fraPreferences = new QGroupBox("Report Preferences", this);
    m_fraPreferences->setGeometry(du.rect(3, 205, 299, 65));
    m_optAllFiles =
        new QRadioButton("&All Files - View all files related to this QVN application.", this);
    m_optAllFiles->setGeometry(du.rect(8, 245, 211, 10));
    m_optDifferentFiles = new QRadioButton(
        "&Different Files - View only files that differ by version or size from the manifest.",
        this);
    m_optDifferentFiles->setGeometry(du.rect(8, 256, 290, 10));
    m_btnBrowse = new QPushButton("&Browse", this);
    m_btnBrowse->setGeometry(du.rect(304, 26, 51, 14));
    m_lblPreferences = new QLabel(
        "Before you click Report to view more information about this application, check the "
        "appropriate option below. Note: Should duplicate files be detected the report will "
        "automatically revert to view All Files.",
        this);
    m_lblPreferences->setGeometry(du.rect(9, 216, 289, 27));
    m_lblPreferences->setWordWrap(true);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_optAllFiles, m_optDifferentFiles, m_lblPreferences})
        w->raise();  // above the group box drawn behind them

    connect(m_btnReport, &QPushButton::clicked, this, &CSupportDlg::OnReport);
    connect(m_optAllFiles, &QRadioButton::clicked, this, &CSupportDlg::OnFileView);
    connect(m_optDifferentFiles, &QRadioButton::clicked, this, &CSupportDlg::OnFileView);
    connect(m_btnBrowse, &QPushButton::clicked, this, &CSupportDlg::OnBrowse);
    connect(m_btnClose, &QPushButton::clicked, this, &CSupportDlg::OnCloseButton);
    // At construction this shows the report text as it stands and the current file-view choice.
    updateControls();
}

void CSupportDlg::updateControls()
{
    m_txtReport->setPlainText(toDisplay(m_report.m_strReport));
    // A file-view value that matches neither option leaves both buttons unchecked.
    m_optAllFiles->setChecked(m_report.m_nFileView == kAllFiles);
    m_optDifferentFiles->setChecked(m_report.m_nFileView == kDifferentFiles);
}

void CSupportDlg::OnInitDialog()
{
    centreOnScreen(*this);
    // The product folder the report already holds is applied again through setProductDir before
    // the first build.
    m_report.setProductDir(m_report.m_strProductDir);
    // Linux has no Windows, System, Program Files or Common Files folder: they stay empty
    // and the report leaves their lines and path sections out.
    m_report.m_strMyDocumentsDir = UserDocumentsDir();
    m_report.m_strCommonDocumentsDir.clear();
    // The first build is the short form shown in the text box; no file is written.
    BuildReport(false, false);
}

int CSupportDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CSupportDlg::BuildReport(bool fileForm, bool openFile)
{
    CWaitDlg wait;
    wait.show();
    // User input is held back so the wait box can paint while clicks on the dialog are not handled
    // during the build.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Every report describes the machine as it is now (free space, memory, uptime).
    m_report.m_facts = m_probe();
    // Each drive error gets its own message box before the report text is built.
    for (const DriveFacts& drive : m_report.m_facts.drives)
        if (!drive.error.empty())
            m_ui.messageBox({drive.error, "GetLastError", ui::Buttons::OK, ui::Icon::Information});
    m_report.BuildReportText(fileForm);
    // The short form ends here; the wait box closes when `wait` leaves scope.
    if (!fileForm) {
        updateControls();
        return;
    }
    const ReportFileResult result = WriteReportFile(m_report);
    // The wait box is hidden first so it does not cover the message box or the opened file.
    wait.hide();
    if (!result.written) {
        m_ui.messageBox({result.message, kLibraryTitle, ui::Buttons::OK, ui::Icon::Exclamation});
        return;
    }
    if (openFile)
        m_ui.openDocument(result.path);
}

void CSupportDlg::OnReport()
{
    // The file form does not refresh the text box, which keeps the last short report.
    BuildReport(true, true);
}

void CSupportDlg::OnFileView()
{
    // The choice only sets the view for the next build; nothing is rebuilt here.
    m_report.m_nFileView = m_optAllFiles->isChecked() ? kAllFiles : kDifferentFiles;
}

void CSupportDlg::OnBrowse()
{
    const std::optional<std::string> folder =
        m_ui.browseForFolder({"Choose the QVN program files folder.", "", ""});
    // Cancel keeps the product folder the dialog had: emptying it would leave the report
    // without the product's files.
    if (!folder || folder->empty())
        return;
    // The new folder takes effect, and the short report is rebuilt for it straight away.
    m_report.setProductDir(*folder);
    BuildReport(false, false);
}

void CSupportDlg::OnCloseButton()
{
    // reject ends exec with the rejected result, which DoModal returns.
    reject();
}

}  // namespace qvnsys
