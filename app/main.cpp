/*
 * Starts the Qt application with Chinese Qt texts, the version and a CJK-first font, and
 * optionally logs every message box. It then refuses to run with an unusable code page or data
 * root before anything is written there. After that it prepares the components, runs Module1's
 * start-up and the event loop through SessionEnd, and unloads every module.
 */
#include "app/ComponentSetup.h"
#include "app/MessageLog.h"
#include "app/Module1.h"
#include "app/SessionEnd.h"
#include "common/ChineseQtTexts.h"
#include "common/MessageTitles.h"
#include "platform/CodePage.h"
#include "platform/DataRootCheck.h"

#include <QApplication>
#include <QFont>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qw::UseChineseQtTexts();
    QApplication::setApplicationVersion(qw::Module1::VersionText());
    // The program lives as long as one of its windows is loaded, shown or not.
    QApplication::setQuitOnLastWindowClosed(false);
    QFont font = QApplication::font();
    // The CJK family comes first; the previous family stays as a fallback.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), font.family()});
    QApplication::setFont(font);

    std::unique_ptr<qw::LoggingMessageBoxes> messageLog;
    // The logging service wraps the current one and must outlive its registration, so the service
    // is cleared before messageLog goes out of scope.
    if (const QString logPath = qEnvironmentVariable("QUENWICK_MESSAGE_LOG"); !logPath.isEmpty()) {
        messageLog = std::make_unique<qw::LoggingMessageBoxes>(logPath, qw::MessageBoxes());
        qw::SetMessageBoxService(messageLog.get());
    }

    QString codePageError;
    if (!qw::CodePageIsUsable(&codePageError)) {
        qw::ShowMessage(nullptr, codePageError, qw::NoticeTitle, qw::MsgIcon::Critical);
        return 1;
    }

    qw::SessionEnd sessionEnd;
    // Before anything is written into the data root: the instance lock, the
    // registrations, the stores.
    if (const QString refusal = qw::DataRootRefusal(); !refusal.isEmpty()) {
        qw::ShowMessage(nullptr, refusal, qw::NoticeTitle, qw::MsgIcon::Critical);
        return 1;
    }
    qw::PrepareComponents();
    // A start-up that returns false ends with status 0 without entering the event loop.
    if (!qw::Module1::Main())
        return 0;
    const int status = sessionEnd.RunEventLoop();
    qw::Module1::UnloadAll();
    qw::SetMessageBoxService(nullptr);
    return status;
}
