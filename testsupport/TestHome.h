#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A private data root, autostart folder and dry-run file for one test.
// Restores the previous environment when it goes out of scope.
class TestHome final {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    QString root() const { return dir_.path(); }
    QString dataRoot() const;      // QUENWICK_HOME
    QString autostartDir() const;  // $XDG_CONFIG_HOME/autostart
    QString dryRunLog() const;     // QUENWICK_DRY_RUN
    QString file(const QString& name) const;  // a path under root()

private:
    QTemporaryDir dir_;
    QList<QPair<QByteArray, QByteArray>> saved_;
};
