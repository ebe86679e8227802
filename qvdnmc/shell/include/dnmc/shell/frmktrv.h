// The presentation navigator: two buttons open a presentation each with the desktop's handler,
// the third opens the guided tour in help; its box "Do not show at start up" is kept in the
// settings store.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dnmc {

class CaseContext;

class frmKTRV : public QDialog {
public:
    /// Loads the navigator: centred on the screen, its box set from the stored flag.
    explicit frmKTRV(CaseContext& ctx, QWidget* parent = nullptr);

    /// Outer size in twips.
    static constexpr int kWidthTwips = 8400;
    static constexpr int kHeightTwips = 5610;
    /// The guided tour: its help file and window, and its topic.
    static constexpr const char* kTourFile = "MKTRVDNM.HLP>tour";
    static constexpr int kTourContext = 553;

    /// The click of Command1(index).
    void Command1_Click(int index);

    QLabel* Picture1;
    std::array<QPushButton*, 3> Command1{};
    QCheckBox* Check1;

    /// Stores the box's value as the navigator closes, however it is closed.
    void done(int result) override;

private:
    CaseContext& m_ctx;
};

} // namespace dnmc
