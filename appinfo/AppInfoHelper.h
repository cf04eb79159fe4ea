#pragma once

#include "appinfo/OutsideComponentsInterface.h"

namespace qw {

// The program's identity, the single-instance check and the About box.
class AppInfoHelper final : public ComponentObject, public _AppInfoHelper {
public:
    void* QueryInterface(const QUuid& iid) override;

    void SetAppIdentity(QString& title, QString& version) override;
    // The process's answer (HoldInstanceLock): the first ask in the process
    // takes the user's one-instance lock of the data root and holds it until
    // the process ends; true only when another process of the user holds it,
    // not when no lock can be had.
    bool IsAlreadyRunning() override;
    void ShowAbout(QString& title, QString& version) override;

    QString Title() const { return title_; }
    QString Version() const { return version_; }

private:
    QString title_;
    QString version_;
};

// The About box's text.
QString AboutText(const QString& title, const QString& version);

}  // namespace qw
