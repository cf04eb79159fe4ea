/*
 * Shared scaffolding for the contacts form tests. StandInMainForm carries a wait frame, label,
 * progress bar and timer under the object names the contacts commands look up. WhenModal reaches a
 * modal dialog from the event loop, since the caller stays blocked while that dialog runs.
 * FormTest installs scripted message box and file dialog services for each test: a test queues
 * file names with AnswerDialogs, runs a command, then compares the boxes it recorded.
 */
#pragma once

#include "StoreFixture.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>
#include <functional>

// The controls the main window lends the contacts commands, by object name.
class StandInMainForm final : public QWidget {
public:
    // The 1000 by 700 size and the 400 by 90 frame are the figures the listing tests use to check
    // where the frame is centred.
    StandInMainForm()
    {
        resize(1000, 700);
        waitFrame = new QFrame(this);
        waitFrame->setObjectName("WaitFrame");
        waitFrame->setGeometry(0, 0, 400, 90);
        // Starts hidden, so a test can tell whether a command showed it.
        waitFrame->hide();
        label = new QLabel(QStringLiteral(" QW正在处理相关信息，请您稍候……"), waitFrame);
        label->setObjectName("Label1");
        progress = new QProgressBar(waitFrame);
        progress->setObjectName("ProBar");
        waitTimer = new QTimer(this);
        waitTimer->setObjectName("WaitTimer");
        waitTimer->setInterval(1);
    }

    QFrame* waitFrame;
    QLabel* label;
    QProgressBar* progress;
    QTimer* waitTimer;
};

// Runs `act` on the next modal dialog once it is shown, then closes it.
inline void WhenModal(std::function<void(QWidget*)> act)
{
    // The timer has no parent and deletes itself with deleteLater once a dialog is found; until
    // then it polls every 5 ms.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        // A dialog can be the active modal widget before it is shown, so polling goes on until it
        // is visible.
        if (!modal || !modal->isVisible())
            return;
        // Stopped before act runs, so the timer cannot fire again and handle the same dialog twice
        // if act spins the event loop.
        poll->stop();
        poll->deleteLater();
        act(modal);
        modal->close();
    });
    poll->start(5);
}

template <typename T>
T* Child(QWidget* parent, const char* name)
{
    T* child = parent->findChild<T*>(QString::fromLatin1(name));
    // A missing child counts as a non-fatal failure that names it, and nullptr is still returned
    // to the caller.
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Scripted message boxes and file dialogs for one test.
class FormTest : public StoreTest {
protected:
    void SetUp() override
    {
        // Installed per test and cleared in TearDown, so no later test reaches this fixture's
        // scripted objects after they are destroyed.
        qw::SetMessageBoxService(&boxes);
        qw::SetFileDialogService(&dialogs);
    }
    void TearDown() override
    {
        qw::SetMessageBoxService(nullptr);
        qw::SetFileDialogService(nullptr);
    }

    // Answers are taken in queue order, one per file dialog that is asked.
    void AnswerDialogs(const QStringList& names)
    {
        for (const QString& name : names)
            dialogs.answers.enqueue(name);
    }

    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs dialogs;
};
