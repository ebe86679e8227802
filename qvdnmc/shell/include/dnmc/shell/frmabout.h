// The About box: the product, its maker, the version and the registered user and company, and
// the "Tech. Support" button that opens the support library's dialog.
#pragma once

#include <QDialog>
#include <functional>

class QFrame;
class QLabel;
class QPushButton;

namespace dnmc {

class CaseContext;

class frmAbout : public QDialog {
public:
    /// Loads the box. `techSupport` runs the support library's dialog over the box (the main
    /// window binds the library's export on the first press and keeps it).
    frmAbout(CaseContext& ctx, std::function<void(QWidget* owner)> techSupport,
             QWidget* parent = nullptr);

    /// Outer size in twips.
    static constexpr int kWidthTwips = 6105;
    static constexpr int kHeightTwips = 4395;

    QLabel* Image1;
    QLabel* Label14;
    QLabel* Label1;
    QLabel* Label3;
    QFrame* Frame1;
    QLabel* Label8;
    QLabel* Label9;
    QPushButton* cmdOK;
    QPushButton* cmdOstrelle;

private:
    std::function<void(QWidget*)> m_techSupport;
};

} // namespace dnmc
