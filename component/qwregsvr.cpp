// Registers component libraries in the user's registry hive, as an installer
// would: qwregsvr [/u] <library>...
#include "component/ComponentRuntime.h"
#include "platform/DataRootCheck.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList libraries = app.arguments().mid(1);
    const bool unregister = !libraries.isEmpty() && (libraries.first() == "/u" || libraries.first() == "-u");
    if (unregister)
        libraries.removeFirst();
    if (libraries.isEmpty()) {
        std::fprintf(stderr, "usage: qwregsvr [/u] <library>...\n");
        return 2;
    }
    // The registry of a data root that must not be used stays closed; say why.
    if (const QString refusal = qw::DataRootRefusal(); !refusal.isEmpty()) {
        std::fprintf(stderr, "qwregsvr: %s\n", qUtf8Printable(QString(refusal).remove(QLatin1Char('\r'))));
        return 1;
    }
    int status = 0;
    for (const QString& library : libraries) {
        QString error;
        const bool ok = unregister ? qw::UnregisterComponentLibrary(library, &error)
                                   : qw::RegisterComponentLibrary(library, &error);
        if (!ok) {
            std::fprintf(stderr, "qwregsvr: %s\n", qUtf8Printable(error));
            status = 1;
        }
    }
    return status;
}
