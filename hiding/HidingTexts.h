/*
 * Holds the hiding tool's user-facing strings as inline constants, so every file that includes
 * this header shares one definition of each. The dialog and the hide and extract runs choose among
 * them by outcome, and the longer texts use \r\n\r\n to put their second sentence in its own
 * paragraph.
 */
#pragma once

#include <QString>

namespace qw {

// The hiding tool's messages, as the user reads them.
inline const QString DepthRefusedText =
    QStringLiteral("所选图片色深太浅，无法用于隐藏信息。\r\n\r\n   请更换一张高色深的位图图片！");
inline const QString EightBitQuestionText =
    QStringLiteral("所选图片色深太浅，虽然可以隐藏但会影响效果。\r\n\r\n   是否要更换一张高色深的位图图片！");
inline const QString TooSmallText = QStringLiteral("秘密信息量大而图片小，无法隐藏。\r\n\r\n   请更换一张大一点的图片！");
inline const QString HiddenText = QStringLiteral("已成功隐藏，请务必保存已隐藏秘密信息的图片！");

// Each open step has a failed text and a done text: OpenPicture receives the picture pairs in a
// PictureTexts, while MyOpenMing_Click uses the secret pair directly.
inline const QString SecretNotImportedText = QStringLiteral("没有成功导入秘密信息");
inline const QString SecretImportedText = QStringLiteral("秘密信息文件已经被成功读入！");
inline const QString CarrierNotOpenedText = QStringLiteral("没有成功打开位图文件");
inline const QString CarrierOpenedText = QStringLiteral("位图文件已经被成功读入！");
inline const QString PictureNotOpenedText = QStringLiteral("没有成功打开文件");
inline const QString PictureOpenedText = QStringLiteral("文件已经被成功读入！");
inline const QString NotABitmapText = QStringLiteral("非有效的位图文件，请重新选择。");
// Shown for both the hiding and the extraction password when CheckPasswordEntry reports TooShort;
// the 6 it names must stay equal to kMinimumPasswordLength in KvtIHSFrm.cpp.
inline const QString PasswordTooShortText = QStringLiteral("密码长度不能小于6，请重新输入！");
inline const QString NoHiddenDataText = QStringLiteral("该图片并未隐藏秘密信息，或隐藏体图片数据遭到破坏！");
inline const QString WrongPasswordText = QStringLiteral("提取密码错误，请重新输入或者放弃提取！");
inline const QString ExtractedText = QStringLiteral("已完成信息提取，请保存秘密信息文件！");
inline const QString SaveFailedText = QStringLiteral("没有成功保存文件");
inline const QString SavedText = QStringLiteral("文件已经成功保存！");

// The pictures' open and save dialogs offer bitmaps only.
inline const QString BitmapFilter = QStringLiteral("位图文件（*.bmp）|*.bmp");

}  // namespace qw
