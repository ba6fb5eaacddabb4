#pragma once
// The editor as start-up builds it, with every way it could wait for a person answered by the
// test: messages are recorded, file dialogs scripted, the Maps page's dialogs and the "Save
// changes" question answered from queues, and settings kept in a temporary file.
#include "app/shell/main_frame.h"
#include "app/shell/quillmere_view.h"
#include "app/shell/recent_file_list.h"
#include "display/display_dx.h"
#include "history/edit_command.h"
#include "history/workspace_history.h"
#include "tests/app/maps/answering_map_page.h"
#include "tests/support/service_scope_helpers.h"
#include "tests/support/temp_dir_helpers.h"
#include "workspace/quillmere_doc.h"

#include <QSettings>
#include <QTabBar>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

// A command that only counts; it marks nothing in the models.
class CCountingCommand : public CEditCommand
{
public:
    explicit CCountingCommand(int* executed = nullptr) : CEditCommand(1, "Counting"), m_executed(executed) {}
    int32_t Execute() override
    {
        if (m_executed) ++*m_executed;
        return 1;
    }
    int32_t Undo() override { return 1; }

private:
    int* m_executed;
};

class EditorFixture : public ::testing::Test, protected CTestServices
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.IsValid());
        settings = std::make_unique<QSettings>(QString::fromStdString(temp.Path("settings.ini")), QSettings::IniFormat);
        recent = std::make_unique<CRecentFileList>(settings.get());
        doc.SetSaveChangesPrompt([this](const std::string& question) {
            saveQuestions.push_back(question);
            if (saveAnswers.empty()) return CQuillmereDoc::SaveChangesAnswer::Cancel;
            CQuillmereDoc::SaveChangesAnswer answer = saveAnswers.front();
            saveAnswers.pop_front();
            return answer;
        });
        MakeFrame();
    }

    void TearDown() override
    {
        if (frame) {
            // Nothing asks to save on the way out, and the Maps models are emptied for the next test.
            doc.OnNewDocument();
            frame.reset();
        }
    }

    void MakeFrame()
    {
        frame = std::make_unique<CMainFrame>(doc, &display, recent.get(), [this](QWidget* parent) {
            page = new CAnsweringMapPage(parent);
            return page;
        });
        frame->resize(1000, 700);
        frame->show();
    }

    CQuillmereView& View() const { return *frame->View(); }
    // Selects the tab of the page with that id (the frame then switches pages).
    void SelectPage(int pageId)
    {
        QTabBar* tabs = View().TabBar();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabData(i).toInt() == pageId) tabs->setCurrentIndex(i);
        ASSERT_EQ(View().GetCurrentPageId(), pageId);
    }
    // Records one command in the history, as an edit would.
    void RecordCommand() { ASSERT_EQ(GetWorkspaceHistory().Do(new CCountingCommand, 1), 1); }

    CTestTempDir temp;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<CRecentFileList> recent;
    sdm_cDisplayDx display{2, nullptr, false};
    CQuillmereDoc doc;
    std::deque<CQuillmereDoc::SaveChangesAnswer> saveAnswers;
    std::vector<std::string> saveQuestions;
    CAnsweringMapPage* page = nullptr;
    std::unique_ptr<CMainFrame> frame;
};
