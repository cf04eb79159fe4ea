#include "TestHome.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "component/ComponentRuntime.h"
#include "hiding/ClassIHSInterface.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// As QW's hiding command does: a new object by class id, one showing of its
// dialog, an empty text. Nothing here writes into the library's folder.
TEST(QW001, ClassIHSIsCreatedByClassIdAndEachCommandLoadsTheDialogAfresh)
{
    TestHome home;
    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs dialogs;
    qw::SetMessageBoxService(&boxes);
    qw::SetFileDialogService(&dialogs);
    QString error;
    ASSERT_TRUE(qw::RegisterComponentLibrary(QStringLiteral(QW001_PATH), &error)) << error.toStdString();
    const QString secret = home.file(QStringLiteral("report.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();

    for (int command = 0; command < 2; ++command) {
        auto hiding = qw::CreateInstance<qw::_ClassIHS>(qw::CLSID_ClassIHS, &error);
        ASSERT_TRUE(hiding) << error.toStdString();
        bool selectPicOnShowing = true;
        QString title;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            auto button = [dialog](const char* name) { return dialog->findChild<QPushButton*>(name); };
            selectPicOnShowing = button("SelectPic")->isEnabled();
            if (command == 0) {
                dialogs.answers.enqueue(secret);
                button("MyOpenMing")->click();
            }
            button("Command3")->click();
        });
        QString s;
        EXPECT_TRUE(hiding->ShowMyForm(s).isEmpty());
        EXPECT_EQ(title, QStringLiteral("ZOVURI"));
        EXPECT_FALSE(selectPicOnShowing) << "each showing starts with both sides idle";
    }
    ASSERT_EQ(boxes.shown.size(), 1);
    EXPECT_EQ(boxes.shown[0].text, QStringLiteral("秘密信息文件已经被成功读入！"));
    qw::SetMessageBoxService(nullptr);
    qw::SetFileDialogService(nullptr);
}

}  // namespace
