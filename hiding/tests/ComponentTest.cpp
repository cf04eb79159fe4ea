/*
 * Drives the hiding library through its component interface, with scripted message boxes and file
 * dialogs standing in for the user. One test creates the object by class id twice and checks that
 * each showing of the dialog starts idle. A second test, which needs root, copies the program
 * folder, hands a folder to an unprivileged user and starts this same test program as that user.
 * Its QW001AsUser part then hides and saves through the dialog, and the root side checks that the
 * working files landed in the user's virtual store and not in the program folder.
 */
#include "BitmapFixtures.h"
#include "ProgramFolderCopy.h"
#include "TestHome.h"
#include "Unprivileged.h"
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "component/ComponentRuntime.h"
#include "hiding/ClassIHSInterface.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// As QW's hiding command does: a new object by class id, one showing of its
// dialog, an empty text. Nothing here writes into the library's folder.
TEST(QW001, ClassIHSIsCreatedByClassIdAndEachCommandLoadsTheDialogAfresh)
{
    TestHome home;
    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs dialogs;
    qw::SetMessageBoxService(&boxes);
    // The services are process-wide, so they are set before the library creates any dialog and
    // reset at the end.
    qw::SetFileDialogService(&dialogs);
    QString error;
    ASSERT_TRUE(qw::RegisterComponentLibrary(QStringLiteral(QW001_PATH), &error)) << error.toStdString();
    const QString secret = home.file(QStringLiteral("report.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();

    // Two commands: the first imports a secret, and the second must still find the dialog fresh.
    for (int command = 0; command < 2; ++command) {
        auto hiding = qw::CreateInstance<qw::_ClassIHS>(qw::CLSID_ClassIHS, &error);
        ASSERT_TRUE(hiding) << error.toStdString();
        bool selectPicOnShowing = true;
        QString title;
        // ShowMyForm blocks in the modal dialog's loop, so the scripted clicks run from a zero
        // timer once that loop is running.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            title = dialog->windowTitle();
            auto button = [dialog](const char* name) { return dialog->findChild<QPushButton*>(name); };
            selectPicOnShowing = button("SelectPic")->isEnabled();
            if (command == 0) {
                dialogs.answers.enqueue(secret);
                // Only the first command reads the secret, so exactly one message box is expected
                // in all.
                button("MyOpenMing")->click();
            }
            // Closing the dialog ends the modal loop and lets ShowMyForm return.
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

// The user's part of the test below, which starts it: as that user, from the
// copy of the program folder, it hides a file through the dialog of the
// library named by QW001_OF_ROOT and saves the result picture, all in the
// folder it is started in.
TEST(QW001AsUser, HidesAndSavesThroughTheDialog)
{
    const QString library = qEnvironmentVariable("QW001_OF_ROOT");
    // Without the variable this part does nothing; only the root test below sets it, for the child
    // it starts.
    if (library.isEmpty())
        GTEST_SKIP() << "started by QW001.AUserOfAProgramFolderOfRootsHidesInAFolderOfTheirOwn";
    const QString work = QDir::currentPath();
    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs dialogs;
    qw::SetMessageBoxService(&boxes);
    qw::SetFileDialogService(&dialogs);
    QString error;
    ASSERT_TRUE(qw::RegisterComponentLibrary(library, &error)) << error.toStdString();
    auto hiding = qw::CreateInstance<qw::_ClassIHS>(qw::CLSID_ClassIHS, &error);
    ASSERT_TRUE(hiding) << error.toStdString();

    // The answers are queued in the order the dialogs open: secret, carrier, then the path to save
    // to.
    for (const char* answer : {"/secret.txt", "/carrier.bmp", "/saved.bmp"})
        dialogs.answers.enqueue(work + answer);
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto button = [dialog](const char* name) { return dialog->findChild<QPushButton*>(name); };
        button("MyOpenMing")->click();
        button("SelectPic")->click();
        button("BeginHidingBtn")->click();
        for (const char* box : {"PassTxt_0", "PassTxt_1"})
            dialog->findChild<QLineEdit*>(box)->setText(QStringLiteral("secret"));
        button("Command1")->click();
        button("Mi_Save")->click();
        button("Command3")->click();
    });
    QString s;
    hiding->ShowMyForm(s);
    QStringList texts;
    for (const qw::MessageBoxRecord& shown : boxes.shown)
        texts << shown.text;
    // One message for each step: the secret read, the bitmap read, the hiding done, and the file
    // saved.
    EXPECT_EQ(texts, QStringList({QStringLiteral("秘密信息文件已经被成功读入！"), QStringLiteral("位图文件已经被成功读入！"),
                                  QStringLiteral("已成功隐藏，请务必保存已隐藏秘密信息的图片！"),
                                  QStringLiteral("文件已经成功保存！")}));
    qw::SetMessageBoxService(nullptr);
    qw::SetFileDialogService(nullptr);
}

// A program installed into a system folder belongs to root, and its users may
// not create files in it: the hiding tool keeps their working files in a
// folder of their own instead.
TEST(QW001, AUserOfAProgramFolderOfRootsHidesInAFolderOfTheirOwn)
{
    // Changing owners and starting a process as another user both need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "a program folder of root's and a second user need root";
    TestHome home;
    ProgramFolderCopy program(QFileInfo(QStringLiteral(QW001_PATH)).path());
    ASSERT_FALSE(program.path().isEmpty()) << program.error().toStdString();
    // The canonical path is used because the virtual store mirrors it below the user's data
    // folder.
    const QString programFolder = QFileInfo(program.path()).canonicalFilePath();
    // This test program beside the copy, where the user may start it and it
    // finds the copy's libraries.
    const QString tests = QFileInfo(program.path()).path() + "/tests";
    ASSERT_TRUE(QDir().mkpath(tests));
    const QString self = tests + "/" + QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(), self));

    // The user must be able to pass through the test home to reach their own folder.
    ASSERT_EQ(::chmod(QFile::encodeName(home.root()).constData(), 0755), 0);
    const QString user = home.file("user");
    ASSERT_TRUE(QDir().mkpath(user));
    WriteAll(user + "/secret.txt", "a secret");
    WriteAll(user + "/carrier.bmp", MakeBitmap({24, 64, 16}));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(user.toStdString()))
        ASSERT_EQ(::chown(entry.path().c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    ASSERT_EQ(::chown(QFile::encodeName(user).constData(), kUnprivilegedId, kUnprivilegedId), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing at the copy's library also stops the child's QW001AsUser test from skipping.
    environment.insert("QW001_OF_ROOT", program.file("QW001.so"));
    for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(variable, user);
    environment.insert("QUENWICK_HOME", user + "/data");
    // The child gets no runtime folder inherited from root.
    environment.remove("XDG_RUNTIME_DIR");
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(user);
    child.setProcessChannelMode(QProcess::MergedChannels);
    const QString id = QString::number(kUnprivilegedId);
    // Real and effective ids and groups all become the unprivileged user's, and only the user's
    // part of the tests runs.
    child.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", self,
                            "--gtest_filter=QW001AsUser.*"});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAll();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    // A skipped child test still exits with 0, so its output is checked too.
    ASSERT_FALSE(output.contains("SKIPPED")) << output.toStdString();

    // The store mirrors the absolute program folder: a program at /opt/p is stored under
    // user/data/VirtualStore/opt/p.
    const QString store = user + "/data/VirtualStore" + programFolder;
    // The saved picture must equal the result picture left in the store's working file.
    EXPECT_EQ(ReadAll(store + "/KvtTemp.tmp"), ReadAll(user + "/saved.bmp"));
    EXPECT_EQ(ReadAll(store + "/KvtPa.tmp"), QByteArray("\r\n"));
    // Hidden files are listed too, so no Kvt working file of any kind may appear in root's program
    // folder.
    EXPECT_EQ(QDir(programFolder).entryList({"Kvt*"}, QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
