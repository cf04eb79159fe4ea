#include "FormTestSupport.h"

#include "app/contacts/ContactsCommands.h"
#include "common/MessageTitles.h"

#include <QDir>

using qw::FileDialogRequest;
using qw::MessageBoxRecord;

namespace {
// The open dialog of a first import; a later import asks the same dialog with initialName set to
// the file chosen before.
const FileDialogRequest kImportRequest{FileDialogRequest::Kind::Open, QStringLiteral("导入通讯簿"),
                                       QStringLiteral("通讯簿(*.dat)|*.dat"), QString(), QString()};
const MessageBoxRecord kImported{QStringLiteral("恭喜，已成功导入。"), QStringLiteral("系统提示"), qw::MsgIcon::None,
                                 qw::MsgButtons::Ok};
const MessageBoxRecord kSystemError{QStringLiteral("系统出错，请与开发者联系！"), qw::NoticeTitle, qw::MsgIcon::Critical,
                                    qw::MsgButtons::Ok};
}  // namespace

class TransferCommands : public FormTest {
protected:
    StandInMainForm mainForm;
    qw::ContactsCommands commands{&mainForm};
};

TEST_F(TransferCommands, ImportCopiesTheChosenFileAndOffersItAgain)
{
    // The old store is longer than the imported file, so any leftover tail would show in the final
    // bytes if the copy did not replace the whole file.
    WriteStore("old store, longer than the new one\r\n");
    WriteBytes(home.file("book.dat"), Gb(QStringLiteral("姓名：甲\r\n")));
    AnswerDialogs({home.file("book.dat"), QString()});
    commands.MyInput();
    commands.MyInput();  // cancelled

    FileDialogRequest again = kImportRequest;
    again.initialName = home.file("book.dat");
    EXPECT_EQ(dialogs.asked, (QList{kImportRequest, again}));
    EXPECT_EQ(boxes.shown, QList{kImported});
    EXPECT_EQ(StoreBytes(), Gb(QStringLiteral("姓名：甲\r\n")));
}

TEST_F(TransferCommands, ImportEndsSilentlyOnAnyFailure)
{
    WriteStore("old\r\n");
    // Three failures in turn: an empty source, a missing one, and a readable one whose write is
    // made to fail. None of them shows a box or touches the store.
    WriteBytes(home.file("empty.dat"), "");
    WriteBytes(home.file("book.dat"), "new\r\n");
    AnswerDialogs({home.file("empty.dat"), home.file("none.dat"), home.file("book.dat")});
    commands.MyInput();
    commands.MyInput();
    qw::InjectWriteFailures(1);
    commands.MyInput();
    EXPECT_TRUE(boxes.shown.isEmpty());
    EXPECT_EQ(StoreBytes(), QByteArray("old\r\n"));
}

TEST_F(TransferCommands, ImportOfTheStoreItselfSucceedsUnchanged)
{
    WriteStore("A\r\n");
    // Choosing the store as its own source still counts as a successful import.
    AnswerDialogs({qw::ContactStorePath()});
    commands.MyInput();
    EXPECT_EQ(boxes.shown, QList{kImported});
    EXPECT_EQ(StoreBytes(), QByteArray("A\r\n"));
}

TEST_F(TransferCommands, ExportWritesTheBookAndNamesTheFile)
{
    // The empty line is dropped, the line of two spaces is kept and one more CR LF ends the file,
    // giving "A\r\n  \r\nB\r\n\r\n".
    WriteStore("A\r\n\r\n  \r\nB\r\n");
    // The older, longer export file checks that the export replaces it whole.
    WriteBytes(home.file("out.dat"), "an older, longer export file\r\n");
    AnswerDialogs({home.file("out.dat"), QString()});
    commands.MyOutput();
    commands.MyOutput();  // cancelled

    // Unlike import, export asks the same Save dialog each time: it always starts at the home
    // folder and never remembers the last name.
    const FileDialogRequest request{FileDialogRequest::Kind::Save, QStringLiteral("导出通讯薄"),
                                    QStringLiteral("(*.dat)|*.dat|(*.txt)|*.txt|All Files|*.*"), QDir::homePath(),
                                    QString()};
    EXPECT_EQ(dialogs.asked, (QList{request, request}));
    const MessageBoxRecord exported{QStringLiteral("通讯薄已经成功导出到") + home.file("out.dat"), qw::NoticeTitle,
                                    qw::MsgIcon::Information, qw::MsgButtons::Ok};
    EXPECT_EQ(boxes.shown, QList{exported});
    EXPECT_EQ(ReadBytes(home.file("out.dat")), QByteArray("A\r\n  \r\nB\r\n\r\n"));
}

TEST_F(TransferCommands, ExportReportsAMissingStoreBeforeAnyDialog)
{
    commands.MyOutput();
    EXPECT_TRUE(dialogs.asked.isEmpty());
    const MessageBoxRecord noBook{QStringLiteral("没有可供导出的通讯薄"), qw::NoticeTitle, qw::MsgIcon::Critical,
                                  qw::MsgButtons::Ok};
    EXPECT_EQ(boxes.shown, QList{noBook});
}

TEST_F(TransferCommands, ExportReportsErrors)
{
    WriteStore("A\r\n");
    // The folder does not exist, so the write fails and the system error box is shown.
    AnswerDialogs({home.file("no/such/folder/out.dat")});
    commands.MyOutput();
    // A folder in the store's place cannot be read, so the error comes before any dialog; only one
    // dialog is asked in all.
    MakeStoreUnusable();  // cannot be read: reported before the dialog
    commands.MyOutput();
    EXPECT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(boxes.shown, (QList{kSystemError, kSystemError}));
}

TEST_F(TransferCommands, ExportWritesAFileOfTheLongestLegalName)
{
    WriteStore("A\r\n");
    // Both names take 255 bytes in UTF-8: 251 plus 4 for ".dat", and 27 times three 3-byte
    // characters (243) plus 8 plus 4.
    const QString names[] = {QString(251, 'x') + ".dat", QStringLiteral("通讯录").repeated(27) + "12345678.dat"};
    for (const QString& name : names) {
        ASSERT_EQ(name.toUtf8().size(), 255);
        boxes.shown.clear();
        AnswerDialogs({home.file(name)});
        commands.MyOutput();
        const MessageBoxRecord exported{QStringLiteral("通讯薄已经成功导出到") + home.file(name), qw::NoticeTitle,
                                        qw::MsgIcon::Information, qw::MsgButtons::Ok};
        EXPECT_EQ(boxes.shown, QList{exported});
        // The one stored line "A\r\n" is written with a closing CR LF added.
        EXPECT_EQ(ReadBytes(home.file(name)), QByteArray("A\r\n\r\n"));
    }
}
