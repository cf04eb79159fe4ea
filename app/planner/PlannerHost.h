#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class QWidget;

namespace qw {

// What the planner's timer needs from the main window: its two lists, the
// store rewrite and the window itself.
class PlannerHost {
public:
    virtual ~PlannerHost() = default;
    virtual int EventCount() const = 0;                 // entries in the planned-events list
    virtual QString EventAt(int index) const = 0;
    virtual QByteArray StoredEventAt(int index) const = 0;  // the entry as the store holds it
    virtual void RemoveEvent(int index) = 0;            // from the planned-events list
    // Removes the entries at `rows` (ascending) at once; a host whose list
    // moves its tail at each removal takes them in one pass.
    virtual void RemoveEvents(const QList<int>& rows)
    {
        for (auto row = rows.crbegin(); row != rows.crend(); ++row)
            RemoveEvent(*row);
    }
    // Puts a line back at `index` (0..EventCount()) after a power action whose
    // save failed, so the list stays as it was.
    virtual void InsertEvent(int index, const QString& line) = 0;
    virtual void AddDueEvent(const QString& line) = 0;  // appended to the due-events list
    // Rewrites the store from the planned-events list and the reminders whose
    // box has not been closed yet, without a word; false on failure.
    [[nodiscard]] virtual bool PreCloseSave() = 0;
    virtual void ShowMainWindow() = 0;                  // every reminder shows the main window
    virtual QWidget* DialogParent() = 0;                // parent of the planner's boxes; may be null
};

}  // namespace qw
