/*
 * Loads the component library from QW002_PATH and creates its objects by class id. Scripted
 * services record each message box and answer each file dialog from a queue. One test round-trips
 * a block through the engine object. The other opens the DES dialog three times through fresh
 * objects and drives it from a zero-delay timer that fires inside ShowMyFrm's modal loop.
 */
#include "common/FileDialogService.h"
#include "common/MessageBoxService.h"
#include "component/ComponentRuntime.h"
#include "crypt/Class1Interface.h"
#include "TestHome.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class QW002Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scripted services are installed before the library is registered and removed in
        // TearDown, so no later test reaches these fixture members after they are destroyed.
        qw::SetMessageBoxService(&boxes);
        qw::SetFileDialogService(&files);
        QString error;
        ASSERT_TRUE(qw::RegisterComponentLibrary(QStringLiteral(QW002_PATH), &error)) << error.toStdString();
    }
    void TearDown() override
    {
        qw::SetMessageBoxService(nullptr);
        qw::SetFileDialogService(nullptr);
    }

    TestHome home;
    qw::ScriptedMessageBoxes boxes;
    qw::ScriptedFileDialogs files;
};

TEST_F(QW002Test, TheEngineIsCreatedByClassIdAndRoundTrips)
{
    QString error;
    auto engine = qw::CreateInstance<qw::_Class1>(qw::CLSID_Class1, &error);
    ASSERT_TRUE(engine) << error.toStdString();
    // The class id of Class1 does not give the _ClassDES interface, so this request returns null.
    EXPECT_FALSE(qw::CreateInstance<qw::_ClassDES>(qw::CLSID_Class1));

    engine->Data_Initializing();
    QByteArray input("13 bytes here");
    QByteArray cipher("old content");
    // The engine pads its input in place to whole 8-byte blocks: the 13 bytes gain three zero
    // bytes, and the old 11-byte output is replaced by 16 bytes.
    engine->Data_Encrypting(input, QStringLiteral("abcdefgh"), cipher);
    EXPECT_EQ(input, QByteArray("13 bytes here\0\0\0", 16));
    ASSERT_EQ(cipher.size(), 16);
    EXPECT_NE(cipher, input);
    QByteArray plain;
    engine->Data_DeEncrypting(cipher, QStringLiteral("abcdefgh"), plain);
    EXPECT_EQ(plain, input);

    QByteArray empty;
    // Empty input is refused with std::out_of_range rather than giving an empty result.
    EXPECT_THROW(engine->Data_Encrypting(empty, QStringLiteral("abcdefgh"), plain), std::out_of_range);
}

// As QW's two menu commands do: a new object per command, one showing each.
TEST_F(QW002Test, EachCommandOpensAFreshDialogInItsMode)
{
    const QString plainPath = home.file("plain.txt");
    QFile plainFile(plainPath);
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.write("some plaintext");
    plainFile.close();

    struct Case {
        bool mode128;
        QString lastMessage;
    };
    const Case cases[] = {
        {false, QStringLiteral("已完成加密，请保存密文！")},
        {true, QStringLiteral("密码长度不能小于16个字节，请重新输入！")},
        {false, QStringLiteral("已完成加密，请保存密文！")},
    };
    for (const Case& c : cases) {
        QString error;
        auto des = qw::CreateInstance<qw::_ClassDES>(qw::CLSID_ClassDES, &error);
        ASSERT_TRUE(des) << error.toStdString();
        QString shownName;
        bool freshlyIdle = false;
        // A zero-delay timer fires once the modal dialog's event loop runs, so the dialog is there
        // as the active modal widget.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto button = [dialog](const char* name) { return dialog->findChild<QPushButton*>(name); };
            shownName = dialog->objectName();
            // A fresh object starts idle, with open enabled and save and encrypt disabled, even
            // after the previous case ended in another state.
            freshlyIdle = button("MyOpenMing")->isEnabled() && !button("Mi_Save")->isEnabled()
                          && !button("Btn_Encrypting")->isEnabled();
            files.answers.enqueue(plainPath);
            button("MyOpenMing")->click();
            button("Btn_Encrypting")->click();
            // Eight characters satisfy the 64-bit mode but not the 128-bit one, so in the 128-bit
            // case the length message is the last box shown.
            dialog->findChild<QLineEdit*>("PassTxt_0")->setText("12345678");
            dialog->findChild<QLineEdit*>("PassTxt_1")->setText("12345678");
            button("Command1")->click();
            button("Command3")->click();
        });
        bool mode = c.mode128;
        // mode goes in by reference; the dialog must leave it unchanged and return an empty
        // Variant.
        const qw::Variant result = des->ShowMyFrm(mode);
        EXPECT_TRUE(result.isEmpty());
        EXPECT_EQ(mode, c.mode128);
        EXPECT_EQ(shownName, "RAZEDI_Main");
        EXPECT_TRUE(freshlyIdle);
        ASSERT_FALSE(boxes.shown.isEmpty());
        EXPECT_EQ(boxes.shown.last().text, c.lastMessage);
    }
}

}  // namespace
