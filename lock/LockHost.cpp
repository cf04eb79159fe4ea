// A client of QW003 other than QW, which never shows its lock command: creates
// ClassLock by class id from the registered library and shows its dialog once.
#include "component/ComponentRuntime.h"
#include "lock/ClassLockInterface.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString error;
    const auto lock = qw::CreateInstance<qw::_ClassLock>(qw::CLSID_ClassLock, &error);
    if (!lock) {
        std::fprintf(stderr, "lockhost: %s\n", qUtf8Printable(error));
        return 1;
    }
    lock->ShowMyLock();
    return 0;
}
