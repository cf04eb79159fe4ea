#pragma once

#include "app/planner/EventStore.h"
#include "app/planner/PlannerHost.h"
#include "app/planner/PlannerTimer.h"
#include "platform/CodePage.h"

#include <QStringList>

namespace qw {

// The main window's two lists as plain string lists; its save rewrites the
// real store in the test's data root from the list and, when a timer is
// given, the timer's reminders whose box is still to be closed.
class FakePlannerHost final : public PlannerHost {
public:
    int EventCount() const override { return jobBase.size(); }
    QString EventAt(int index) const override { return jobBase.at(index); }
    QByteArray StoredEventAt(int index) const override { return ToAnsi(jobBase.at(index)); }
    void RemoveEvent(int index) override { jobBase.removeAt(index); }
    void InsertEvent(int index, const QString& line) override { jobBase.insert(index, line); }
    void AddDueEvent(const QString& line) override { finshjob.append(line); }
    bool PreCloseSave() override
    {
        ++saves;
        QList<QByteArray> entries;
        for (int i = 0; i < EventCount(); ++i)
            entries.append(StoredEventAt(i));
        if (timer)
            entries += timer->UnclosedReminders();
        return RewriteEventStoreBytes(entries);
    }
    void ShowMainWindow() override { ++mainWindowShown; }
    QWidget* DialogParent() override { return nullptr; }

    QStringList jobBase;
    QStringList finshjob;
    const PlannerTimer* timer = nullptr;
    int saves = 0;
    int mainWindowShown = 0;
};

}  // namespace qw
