#pragma once

#include <QList>
#include <QQueue>
#include <QString>
#include <functional>
#include <utility>

class QWidget;

namespace qw {

enum class MsgIcon { None, Information, Critical, Question, Exclamation };
enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgAnswer { Ok, Yes, No, Cancel };

struct MessageBoxRecord {
    QString text;
    QString title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool operator==(const MessageBoxRecord&) const = default;
};

// What runs when a box opened without waiting is closed, with its answer.
using BoxClosed = std::function<void(MsgAnswer)>;

// Every modal message of the system goes through this service.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns its answer once it is closed.
    virtual MsgAnswer Show(QWidget* parent, const MessageBoxRecord& box) = 0;
    // Shows the box, as modal as Show's, and returns at once; `closed` runs
    // when it is closed. No event loop waits in it, so a caller such as a
    // timer's tick is never entered again from inside the box.
    virtual void Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed) = 0;
};

// The real boxes (QMessageBox). Each box is also written to standard error as
// one line, "title: text", for a terminal or a journal. On a screen nobody
// sees (QUENWICK_UNSEEN_SCREEN=1) a box that only informs closes itself after
// kUnseenBoxSeconds: nobody could close it, and the code behind it would wait
// forever. A question stays open: only a user's own command asks one.
class QtMessageBoxService final : public MessageBoxService {
public:
    static constexpr int kUnseenBoxSeconds = 3;
    MsgAnswer Show(QWidget* parent, const MessageBoxRecord& box) override;
    void Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed) override;
};

// The line standard error gets for a box: its title and its text, the text's
// line breaks as blanks.
QString StandardErrorLine(const MessageBoxRecord& box);

// For tests: records every box and answers from a script. With an empty
// script an OK box answers Ok and a question answers Yes. `onShow` runs while
// the box would be open (to act as the user would meanwhile). A box opened
// without waiting is closed at once, unless `keepOpen` holds it open until
// CloseOldest.
class ScriptedMessageBoxes final : public MessageBoxService {
public:
    MsgAnswer Show(QWidget* parent, const MessageBoxRecord& box) override;
    void Open(QWidget* parent, const MessageBoxRecord& box, BoxClosed closed) override;
    // Closes the box that has been open longest; false when none is open.
    bool CloseOldest();

    QList<MessageBoxRecord> shown;
    QQueue<MsgAnswer> answers;
    std::function<void(const MessageBoxRecord&)> onShow;
    bool keepOpen = false;
    QQueue<std::pair<MsgAnswer, BoxClosed>> open;

private:
    MsgAnswer NextAnswer(const MessageBoxRecord& box);
};

MessageBoxService& MessageBoxes();
// Tests install a fake; nullptr goes back to the real boxes.
void SetMessageBoxService(MessageBoxService* service);

// Shorthand for MessageBoxes().Show(...).
MsgAnswer ShowMessage(QWidget* parent, const QString& text, const QString& title,
                      MsgIcon icon = MsgIcon::None, MsgButtons buttons = MsgButtons::Ok);

}  // namespace qw
