// frmState, "State Death/Inheritance Tax Method": how the case's state death tax is figured
// (0 the federal credit, 1 per the table, 2 a constant amount, 3 the federal credit under the
// pre-2001 law), the six per-spouse amounts that the methods read, and the state death tax
// table, edited in F1State, a second view of the case workbook, and kept in table files.
// Everything edited lands in the case at once; OK only hands the view back.
#pragma once

#include "dnmc/case/dialogfolder.h"
#include "dnmc/case/drilldown.h"
#include "uiservices/uiservices.h"

#include <QDialog>
#include <QString>
#include <array>
#include <string>
#include <string_view>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wbview {
class F1Book;
}

namespace dnmc {

class CaseContext;

/// Prepares the table-file dialog for the kind "open" or "saveas" (any other kind gets only
/// the filter and help settings common to both). `helpFile` is the program's help file.
void SetupStateTableDialog(std::string_view kind, ui::FileDialogRequest& dialog,
                           const std::string& helpFile);

class frmState : public QDialog {
public:
    /// Creates the dialog: centres it and attaches F1State to the case workbook.
    frmState(CaseContext& ctx, QWidget* owner);
    ~frmState() override;

    /// Fills the dialog from the open case, sets the table's view and shows the dialog
    /// modally; returns when OK has hidden it. Opened by a key typed on a worksheet line, the
    /// dialog takes no typed key until the preparer chooses a box or the table
    /// (ExecDroppingTypeahead).
    void Open(OpenedBy openedBy);

    // Commands of the buttons and options.
    void optStateTaxMeth_Click(int index);
    void InsertRow();
    void DeleteRow();
    void btnLoadTable_Click();
    void btnSaveTable_Click();
    void btnOK_Click();
    void btnHelp_Click();

    void SelectFederalCreditOption(bool on);
    void SelectPre2001CreditOption(bool on);
    void EnableConstantSection(bool on);
    void EnableTableSection(bool on);

    /// Whether a box is in typing mode (white, raw digits).
    bool AmountEditing(const QLineEdit* box) const;

    // The dialog's controls.
    std::array<QRadioButton*, 4> optStateTaxMeth{};
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame3 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QLabel* lblHeader_H = nullptr;
    QLabel* lblHeader_W = nullptr;
    QLabel* lblStateTaxConstant = nullptr;
    QLabel* lblHeader2_H = nullptr;
    QLabel* lblHeader2_W = nullptr;
    QLabel* lblStateBaseAdjust = nullptr;
    QLabel* lblStateCredits = nullptr;
    QLineEdit* txtStDthCnst_H = nullptr;
    QLineEdit* txtStDthCnst_W = nullptr;
    QLineEdit* txtStDthBaseAdj_H = nullptr;
    QLineEdit* txtStDthBaseAdj_W = nullptr;
    QLineEdit* txtStDthTaxCr_H = nullptr;
    QLineEdit* txtStDthTaxCr_W = nullptr;
    QFrame* shpStateTax2 = nullptr;
    QFrame* shpStateTax3 = nullptr;
    wbview::F1Book* F1State = nullptr;
    QPushButton* btnInsertLine = nullptr;
    QPushButton* btnDeleteLine = nullptr;
    QPushButton* btnLoadTable = nullptr;
    QPushButton* btnSaveTable = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnHelp = nullptr;
    /// The one-shot timer that gives F1State the focus back (1 ms).
    ui::OneShotTimer tmrState;
    /// The table-file dialogs' settings.
    ui::FileDialogRequest StateCMDLG1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Esc closes the dialog as its close box does.
    void reject() override;

private:
    struct AmountBox {
        QLineEdit* box = nullptr;
        const char* name = "";   ///< the workbook name it edits
        QFrame* shape = nullptr; ///< its section's highlight frame
        bool editing = false;    ///< typing mode
        QString remembered;      ///< its text when typing began
        QString lastGood;        ///< its last text that read as an amount in range
    };

    void buildLayout();
    AmountBox* boxOf(const QObject* widget);
    void setTyping(AmountBox& box, bool typing);
    void endTyping(AmountBox& box, const QString& text);
    void amountChanged(AmountBox& box);
    bool amountKey(AmountBox& box, QKeyEvent* event);
    void amountFocus(AmountBox& box, bool in);
    void setBoxColor(QLineEdit* box, bool on);

    // F1State's events.
    void F1State_CellEditEnding(std::string& entry, bool& cancel);
    void F1State_EntryRejected(std::string& entry, int sheet, int row, int col,
                               const std::string& validationText, int& action);
    void tableTextColor(bool on);
    void setTableSwitches(bool on);

    CaseContext& m_ctx;
    std::array<AmountBox, 6> m_boxes{};
    bool m_filling = false; // the opening's fill: no change is the preparer's
    bool m_closing = false; // OK is hiding the dialog
    /// Where Load Table and Save Table start: the user data folder, then the folder last
    /// chosen in either.
    DialogFolder m_tableFolder;
};

} // namespace dnmc
