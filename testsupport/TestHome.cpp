/*
 * The constructor saves the four variables, then points each into the temporary folder; the
 * destructor writes the saved values back.
 */
#include "TestHome.h"

#include <QDir>

namespace {
const char* const kVariables[] = {"QUENWICK_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "QUENWICK_DRY_RUN"};
}

TestHome::TestHome()
{
    // Saved before any is changed, so the destructor restores the values that held before this
    // object.
    for (const char* name : kVariables)
        saved_.append({name, qgetenv(name)});
    qputenv("QUENWICK_HOME", dataRoot().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QString(root() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", QString(root() + "/share").toLocal8Bit());
    qputenv("QUENWICK_DRY_RUN", dryRunLog().toLocal8Bit());
}

TestHome::~TestHome()
{
    for (const auto& [name, value] : saved_)
        qputenv(name.constData(), value);
}

QString TestHome::dataRoot() const { return root() + "/data"; }
QString TestHome::autostartDir() const { return root() + "/config/autostart"; }
QString TestHome::dryRunLog() const { return root() + "/dry-run.log"; }
// QDir::filePath returns an absolute name as it is, so file("/x") is "/x".
QString TestHome::file(const QString& name) const { return QDir(root()).filePath(name); }
