// The support dialog's flow with the scripted UI services: opening, the file view, Browse
// (chosen and cancelled), Report with its report file and the failure message, and Close.
#include "supportdlg.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <filesystem>

#include "registryfixture.h"
#include "testfacts.h"
#include "uiservices/scripteduiservices.h"

using namespace qvnsys;

namespace {

class SupportDlgTest : public RegistryTest {
protected:
    void SetUp() override
    {
        RegistryTest::SetUp();
        m_product = m_dir->path() + "/product";
        std::filesystem::create_directories(m_product);
        m_docs = m_dir->path() + "/home/Documents";
        std::filesystem::create_directories(m_docs);
        ::setenv("HOME", (m_dir->path() + "/home").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (m_dir->path() + "/home/.config").c_str(), 1);
        writeFile(m_product + "/QVNSysCAB.txt", "Name\nFolder\nType\nDate\nSize\nVersion\n"
                                                "a.dat\nbin\nData\n12/16/2026 11:20:33 AM\n3\n\n");
        writeFile(m_product + "/a.dat", "abc");
    }

    std::unique_ptr<CSupportDlg> makeDialog(const std::string& productDir)
    {
        auto dlg = std::make_unique<CSupportDlg>(m_ui, nullptr);
        dlg->setMachineProbe(fixedMachineFacts);
        dlg->report().m_strProductDir = productDir;
        dlg->OnInitDialog();
        return dlg;
    }

    ui::ScriptedUiServices m_ui;
    std::string m_product;
    std::string m_docs;
};

}  // namespace

TEST_F(SupportDlgTest, OpensWithTheShortReportAndDifferentFiles)
{
    auto dlg = makeDialog(m_product);
    EXPECT_EQ(dlg->report().m_strProductDir, m_product + "/");
    EXPECT_EQ(dlg->report().m_strMyDocumentsDir, m_docs);
    EXPECT_EQ(dlg->windowTitle(), "System Information by QVN");
    EXPECT_TRUE(dlg->m_btnClose->isDefault());
    EXPECT_TRUE(dlg->m_optDifferentFiles->isChecked());
    const QString text = dlg->m_txtReport->toPlainText();
    EXPECT_TRUE(text.startsWith("[Item]\t\t\t\t[Value]\nOS Name\t\t\t\tDebian GNU/Linux 12"))
        << text.toStdString();
    EXPECT_TRUE(
        text.contains("Product Directory\t\t\t" + QString::fromStdString(m_product) + "/\n"));
    EXPECT_FALSE(text.contains("\r"));

    auto empty = makeDialog("");
    EXPECT_EQ(empty->report().m_strProductDir, "");
}

TEST_F(SupportDlgTest, ReportWritesAndOpensTheFileAndKeepsTheShortReport)
{
    auto dlg = makeDialog(m_product);
    const QString shortReport = dlg->m_txtReport->toPlainText();
    dlg->m_optAllFiles->click();
    EXPECT_EQ(dlg->report().m_nFileView, kAllFiles);
    dlg->m_btnReport->click();
    ASSERT_EQ(m_ui.opened(), std::vector<std::string>{m_product + "/QVNOstrelle.txt"});
    const std::string report = readFile(m_product + "/QVNOstrelle.txt");
    EXPECT_NE(report.find(" a.dat "), std::string::npos) << report;  // All Files lists equal rows
    EXPECT_EQ(dlg->m_txtReport->toPlainText(), shortReport);
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(SupportDlgTest, BrowseChoosesTheProductFolderAndCancelKeepsIt)
{
    auto dlg = makeDialog(m_product);
    const std::string other = m_dir->path() + "/other";
    std::filesystem::create_directories(other);
    m_ui.queueFolder(other);
    dlg->m_btnBrowse->click();
    ASSERT_EQ(m_ui.folderRequests().size(), 1u);
    EXPECT_EQ(m_ui.folderRequests()[0].title, "Choose the QVN program files folder.");
    EXPECT_EQ(dlg->report().m_strProductDir, other + "/");
    EXPECT_TRUE(dlg->m_txtReport->toPlainText().contains(QString::fromStdString(other)));

    m_ui.queueFolder(std::nullopt);
    dlg->m_btnBrowse->click();
    EXPECT_EQ(dlg->report().m_strProductDir, other + "/");
}

TEST_F(SupportDlgTest, AReportThatCannotBeWrittenIsReportedAndNotOpened)
{
    auto dlg = makeDialog(m_dir->path() + "/missing");
    dlg->report().m_strMyDocumentsDir = m_dir->path() + "/missing too";
    dlg->m_btnReport->click();
    EXPECT_TRUE(m_ui.opened().empty());
    ASSERT_EQ(m_ui.messages().size(), 1u);
    EXPECT_EQ(m_ui.messages()[0].title, "QVNSys32");
    EXPECT_EQ(m_ui.messages()[0].icon, ui::Icon::Exclamation);
    EXPECT_EQ(m_ui.messages()[0].text.rfind("The text file QVNOstrelle.txt cannot be created", 0),
              0u);
}

TEST_F(SupportDlgTest, EachReportReadsTheMachineAgainAndTellsFailedDisks)
{
    int probes = 0;
    auto dlg = std::make_unique<CSupportDlg>(m_ui, nullptr);
    dlg->setMachineProbe([&probes] {
        ++probes;
        MachineFacts facts = fixedMachineFacts();
        facts.drives.push_back(
            {"/mnt/gone", "ext4", std::nullopt, std::nullopt, "Input/output error"});
        return facts;
    });
    dlg->report().m_strProductDir = m_product;
    dlg->OnInitDialog();
    dlg->m_btnReport->click();
    EXPECT_EQ(probes, 2);
    ASSERT_EQ(m_ui.messages().size(), 2u);
    EXPECT_EQ(m_ui.messages()[0].title, "GetLastError");
    EXPECT_EQ(m_ui.messages()[0].text, "Input/output error");
    EXPECT_EQ(m_ui.messages()[0].icon, ui::Icon::Information);
    EXPECT_NE(readFile(m_product + "/QVNOstrelle.txt").find(" Drive /mnt/gone Type"),
              std::string::npos);
}

TEST_F(SupportDlgTest, CloseEndsTheDialog)
{
    auto dlg = makeDialog(m_product);
    dlg->show();
    dlg->m_btnClose->click();
    EXPECT_EQ(dlg->result(), QDialog::Rejected);
    EXPECT_FALSE(dlg->isVisible());
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
