#pragma once

#include "app/planner/EventStore.h"
#include "app/planner/tests/StoreText.h"
#include "app/planner/PlannerHost.h"
#include "common/MessageBoxService.h"
#include "common/MessageTitles.h"

#include <QStringList>

namespace qw {

// The main window's two lists as plain string lists; its save rewrites the
// real store in the test's data root and reports a failure as the window does.
class FakePlannerHost final : public PlannerHost {
public:
    int EventCount() const override { return jobBase.size(); }
    QString EventAt(int index) const override { return jobBase.at(index); }
    void RemoveEvent(int index) override { jobBase.removeAt(index); }
    void InsertEvent(int index, const QString& line) override { jobBase.insert(index, line); }
    void AddDueEvent(const QString& line) override { finshjob.append(line); }
    bool PreCloseSave() override
    {
        ++saves;
        if (RewriteEventStoreText(jobBase))
            return true;
        ShowMessage(nullptr, QStringLiteral("系统故障，您的事件未能成功保存！"), NoticeTitle, MsgIcon::Critical);
        return false;
    }
    void ShowMainWindow() override { ++mainWindowShown; }
    QWidget* DialogParent() override { return nullptr; }

    QStringList jobBase;
    QStringList finshjob;
    int saves = 0;
    int mainWindowShown = 0;
};

}  // namespace qw
