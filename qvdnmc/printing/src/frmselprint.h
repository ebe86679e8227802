// frmSelPrint, "Select Sheets to Print": six tabs of report boxes, Print and Return to
// Worksheets (do not print).
#pragma once

#include <QDialog>
#include <array>
#include <span>
#include <vector>

class QCheckBox;
class QPushButton;

namespace dnmc {

class CaseContext;
class IndexTab;
class Printing;

class frmSelPrint : public QDialog {
public:
    /// The dialog, loaded (Load).
    frmSelPrint(Printing& printing, CaseContext& ctx, QWidget* parent);

    /// Puts the dialog in its design state, as a dialog loaded anew: tab 0 on view with its
    /// help context, only "Estate Tax: Main Worksheet" ticked, centred on the screen, no unload
    /// requested.
    void Load();

    // --- controls ---------------------------------------------------------------------------
    IndexTab* SSSelPrnTabs = nullptr;
    QPushButton* btnSelPrnOK = nullptr;
    QPushButton* btnSelPrnCancel = nullptr;
    std::array<QCheckBox*, 12> chkTab0{};
    QCheckBox* chkTab0PrintAll = nullptr;
    std::array<QCheckBox*, 2> chkTab1{};
    std::array<QCheckBox*, 14> chkTab2{};
    QPushButton* btnNonZero = nullptr;
    std::array<QCheckBox*, 6> chkTab3{};
    std::array<QCheckBox*, 3> chkTab4{};
    std::array<QCheckBox*, 3> chkTab5{};

    /// The tab on view, 0 to 5.
    int CurrentTab() const;
    /// The help topic that F1 shows: the topic of the tab on view.
    int HelpContextID() const { return m_helpContext; }
    /// Box `index` of a tab (0-based, as the job table counts them).
    QCheckBox* box(int tab, int index) const;
    /// Whether each box of a tab is ticked, by index.
    std::vector<bool> ticked(int tab) const;
    /// Set by Print with something to print and by Return to Worksheets: the dialog is to be
    /// unloaded once it has closed. A Print with nothing ticked only hides it.
    bool unloadRequested() const { return m_unload; }

    // --- handlers ---------------------------------------------------------------------------
    void SSSelPrnTabs_TabClick();
    /// Print: the ticked boxes of the tab on view become the job list and the run prints it.
    void btnSelPrnOK_Click();
    /// Return to Worksheets (do not print).
    void btnSelPrnCancel_Click();
    /// Ticks exactly the charitable trusts whose value is not zero.
    void btnNonZero_Click();
    /// Every estate tax box takes the value of "Print All Worksheets".
    void chkTab0PrintAll_Click();

protected:
    /// Esc leaves the way Return to Worksheets does.
    void reject() override;

private:
    QWidget* makeEstateTab();
    QWidget* makeListTab(int tab, std::initializer_list<const char*> captions);
    QWidget* makeCharitableTab();
    QCheckBox* makeBox(int tab, int index, const char* caption, QWidget* parent);
    // The boxes of a tab, by index; empty for a tab outside 0 to 5.
    std::span<QCheckBox*> boxesOf(int tab);
    void CenterForm();

    Printing& m_printing;
    CaseContext& m_ctx;
    int m_helpContext = 0;
    bool m_unload = false;
};

} // namespace dnmc
