// frmEstateSub: the modal window of the five estate detail schedules (funeral and
// administrative expenses, gross estate detail, charitable bequests and credit for tax on prior
// transfers on sheet 3, marital bequests with the marital method on sheet 29). Its grid
// F1EstVue is a second view of the case workbook, so every edit lands in the case at once.
// One window serves the whole run: hidden on OK, re-pointed by the next opener.
#pragma once

#include "dnmc/case/drilldown.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QPushButton;
class QRadioButton;

namespace wbview {
class F1Book;
}

namespace dnmc {

class CaseContext;

/// The five schedules, in the order of the openers.
enum class EstateSchedule { FuneralAdmin, GrossEstate, Marital, Charitable, PriorTrans };

/// What an opener sets: the window's caption and help context, and the view's sheet, limits
/// and start cell (rows and columns from 1).
struct EstateSubscreen {
    enum class Layout { Standard, GrossEstate, Marital };
    const char* caption;
    int helpContext;
    int sheet;
    int maxRow, maxCol, fixedCols, fixedRow, fixedRows;
    const char* startCell;
    int startRow, startCol;
    Layout layout;
};
const EstateSubscreen& subscreenOf(EstateSchedule schedule);

class frmEstateSub : public QDialog {
public:
    /// Loads the window: centres it and attaches F1EstVue to the workbook titled "F1Book1".
    frmEstateSub(CaseContext& ctx, QWidget* owner);
    ~frmEstateSub() override;

    /// Points the view at a schedule with its start line active in the spouse's column (the
    /// marital bequests have the first spouse's only), lays the window out for it and shows it
    /// modally; returns when OK has closed it. Opened by a key, the window takes no typed key
    /// until the preparer chooses a line of it (ExecDroppingTypeahead).
    void Open(EstateSchedule schedule, Spouse spouse, OpenedBy openedBy);
    /// Opens the Gross Estate Detail as Open does, with the active cell on the line of one of
    /// its schedules (1 to 9, A to I) in the spouse's column; another number starts where Open
    /// does.
    void OpenGrossEstateSchedule(int schedule, Spouse spouse, OpenedBy openedBy);

    void SetStandardSubscreen();
    void SetGrossEstateSubscreen();
    void SetMaritalSubscreen();
    /// The view settings of sheet 3, applied by the standard and gross estate layouts.
    void SetSheetProperties();

    /// The help context of the schedule shown.
    int HelpContextID() const { return m_helpContext; }

    void cmdOK_Click();
    void cmdHelp_Click();
    /// A click on option 0 to 2 stores index + 1 as the marital method.
    void optMaritalMethod_Click(int index);

    // The window's controls.
    wbview::F1Book* F1EstVue = nullptr;
    QWidget* fraMaritalMethod = nullptr;
    std::array<QRadioButton*, 3> optMaritalMethod{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdHelp = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    /// Esc closes the window as its close box does.
    void reject() override;

private:
    // Open with the active cell on `row` (0: the schedule's start line) of the spouse's column.
    void open(EstateSchedule schedule, int row, Spouse spouse, OpenedBy openedBy);
    void setWindowSizeTwips(int width, int height);
    void placeButtons(int top, int okLeft, int helpLeft);
    bool maritalMethodCell(int& row, int& col) const;
    std::string activeReference() const;

    // F1EstVue's events.
    void F1EstVue_CellClick(int row, int col);
    void F1EstVue_CellEditEnding(std::string& entry, bool& cancel);
    void F1EstVue_EntryRejected(std::string& entry, int sheet, int row, int col,
                                const std::string& validationText, int& action);
    void F1EstVue_KeyDown(int& keyCode, int shift);
    void F1EstVue_KeyPress(int& keyAscii);
    void F1EstVue_ViewChanged();

    /// The default formula of the active cell when it is one of the sub-screens' yellow
    /// defaults (the gross estates, the residual estate, the bypass amount); null otherwise.
    const char* activeDefaultFormula() const;
    void CheckDefaultOverride();
    void RestoreDefaultFormula();
    void markActiveCell(unsigned color);

    CaseContext& m_ctx;
    QButtonGroup* m_maritalGroup = nullptr;
    int m_helpContext = 0;
};

} // namespace dnmc
