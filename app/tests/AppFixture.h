/*
 * Test harness shared by the form tests. The fixture gives each test its own data root and swaps
 * the message boxes, sound player, command runner, clock and program end for scripted or recording
 * ones. Helpers read and write the event store file and read the main window's two lists. SetUp
 * installs everything before any form loads, and TearDown unloads the forms before it removes
 * those services.
 */
#pragma once

#include "TestHome.h"
#include "app/MainForm.h"
#include "app/Module1.h"
#include "app/ShowForm.h"
#include "common/MessageBoxService.h"
#include "platform/CodePage.h"
#include "platform/CommandRunner.h"
#include "platform/Folders.h"
#include "platform/SoundPlayer.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace qw {

// Runs `act` on the modal dialog that the next call opens, then lets the call go on.
inline void WhenModal(std::function<void(QWidget*)> act)
{
    // The zero timer fires once the next call's modal dialog runs its own event loop, so act sees
    // that dialog; if none is open by then, the assertion fails.
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr) << "no modal dialog open";
        act(modal);
    });
}

// One run of the program's forms with its own data root, scripted message
// boxes, recorded sounds and commands, a chosen clock and a recorded end.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = std::make_unique<TestHome>();
        SetMessageBoxService(&boxes);
        SetSoundPlayer(&sounds);
        SetCommandRunner(&commands);
        // The clock reads `now` on each call, so a test that changes `now` moves the program's
        // time at once.
        Module1::SetClock([this] { return now; });
        Module1::SetProgramEnd([this] { ++programEnds; });
    }

    void TearDown() override
    {
        // Unloading runs while the recording services are still installed, and processEvents lets
        // work queued by closing forms finish before they are removed.
        Module1::UnloadAll();
        QApplication::processEvents();
        Module1::SetClock({});
        Module1::SetProgramEnd({});
        SetMessageBoxService(nullptr);
        SetSoundPlayer(nullptr);
        SetCommandRunner(nullptr);
        home_.reset();
    }

    static QString StorePath() { return GetSystemFolder() + QStringLiteral("/WinEvent.dat"); }

    // The store exactly as given: each line followed by CR LF.
    static void WriteStore(const QStringList& lines)
    {
        QFile file(StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Each line, an empty one included, gets its own CR LF, so a final "" writes a blank line
        // at the end.
        file.write(JoinCrLfLines(lines));
    }

    static QByteArray StoreBytes()
    {
        QFile file(StorePath());
        // A missing or unreadable store reads as "<missing>", which tests compare against to show
        // that no file was made.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QByteArray CrLf(const QStringList& lines) { return JoinCrLfLines(lines); }

    MainForm& Main() { return Module1::Main_Form(); }

    template <class W>
    W* Find(QWidget* parent, const char* name)
    {
        W* widget = parent->findChild<W*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    static QStringList Items(const QListWidget* list)
    {
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines.append(list->item(i)->text());
        return lines;
    }
    QStringList Planned() { return Items(Find<QListWidget>(&Main(), "JobBase")); }
    QStringList Due() { return Items(Find<QListWidget>(&Main(), "Finshjob")); }
    void Select(int row) { Find<QListWidget>(&Main(), "JobBase")->setCurrentRow(row); }

    QStringList SoundNames() const
    {
        QStringList names;
        for (const QString& path : sounds.played)
            names.append(QFileInfo(path).fileName());
        return names;
    }

    QList<MessageBoxRecord> BoxesWithTitle(const QString& title) const
    {
        QList<MessageBoxRecord> result;
        // Boxes whose text starts with the component-creation message are left out, so they never
        // count among a test's notices.
        for (const MessageBoxRecord& box : boxes.shown)
            if (box.title == title && !box.text.startsWith(QStringLiteral("无法创建所需的组件")))
                result.append(box);
        return result;
    }

    // 2011-1-23 10:00:30 is the "today" of every test unless the test changes it.
    QDateTime now{QDate(2011, 1, 23), QTime(10, 0, 30)};
    ScriptedMessageBoxes boxes;
    RecordingSoundPlayer sounds;
    RecordingCommandRunner commands;
    int programEnds = 0;

private:
    std::unique_ptr<TestHome> home_;
};

}  // namespace qw
