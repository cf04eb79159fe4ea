/*
 * Tests the lock library the way an outside client uses it: it registers the built library, then
 * creates ClassLock by class id twice. A zero-delay timer drives each modal dialog once its event
 * loop runs. The first showing locks a folder and the second only exits.
 */
#include "common/MessageBoxService.h"
#include "component/ComponentRuntime.h"
#include "lock/ClassLockInterface.h"
#include "TestHome.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// As QW's lock command does: a new object, one showing of its dialog.
TEST(QW003, ClassLockIsCreatedByClassIdAndLocksThroughItsDialog)
{
    TestHome home;
    qw::ScriptedMessageBoxes boxes;
    qw::SetMessageBoxService(&boxes);
    QString error;
    ASSERT_TRUE(qw::RegisterComponentLibrary(QStringLiteral(QW003_PATH), &error)) << error.toStdString();
    const QString folder = home.file("box");
    ASSERT_TRUE(QDir().mkpath(folder));

    // Each pass creates its own object and shows its dialog once, as one lock command does.
    for (int command = 0; command < 2; ++command) {
        auto lock = qw::CreateInstance<qw::_ClassLock>(qw::CLSID_ClassLock, &error);
        ASSERT_TRUE(lock) << error.toStdString();
        // This marker survives only if the timer never ran. Afterwards it must be empty, which
        // shows the second dialog did not keep the first one's path.
        QString pathOnShowing = QStringLiteral("unset");
        // The timer is queued before ShowMyLock blocks in the modal loop, so it runs with the
        // dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto box = [dialog](const char* name) { return dialog->findChild<QLineEdit*>(name); };
            pathOnShowing = box("MyOpratingO")->text();
            if (command == 0) {
                box("MyOpratingO")->setText(folder);
                QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
                QApplication::sendEvent(box("MyOpratingO"), &focusOut);
                box("PassT1")->setText("abcdefg");
                box("PassT2")->setText("abcdefg");
                dialog->findChild<QPushButton*>("Command1")->click();
            }
            dialog->findChild<QPushButton*>("Command4")->click();
        });
        lock->ShowMyLock();
        EXPECT_EQ(pathOnShowing, QString()) << "each command loads the dialog afresh";
    }
    // The first showing leaves a confirmation and a success notice, and the exit-only showing
    // leaves none.
    ASSERT_EQ(boxes.shown.size(), 2);
    EXPECT_EQ(boxes.shown.last().text, QStringLiteral("已成功上锁，请记好您的密码！"));
    QFile passwordFile(folder + "/PassTmp.kvt");
    ASSERT_TRUE(passwordFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(passwordFile.readAll(), "abcdefg\r\n");
    qw::SetMessageBoxService(nullptr);
    // The lock denied the folder to everyone, so this makes it its owner's again once the test is
    // done.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace
