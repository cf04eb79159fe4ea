/*
 * While a guard lives it filters every application event and keeps the set of keys pressed and not
 * yet released. If it is destroyed with keys still down, it hands them to one application-wide
 * swallower, made on first need. The swallower eats each such key's next release, and forgets a
 * key that is pressed anew.
 */
#include "common/StrayKeyReleases.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace qw {

namespace {

// Auto-repeated presses and releases count as neither, so holding a key down changes no set.
const QKeyEvent* RealKey(const QEvent* event, QEvent::Type type)
{
    if (event->type() != type)
        return nullptr;
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->isAutoRepeat() ? nullptr : key;
}

// Lives with the application; swallows the next release of each key handed to
// it. A new press of such a key means its release went elsewhere.
class ReleaseSwallower final : public QObject {
public:
    explicit ReleaseSwallower(QObject* app) : QObject(app) { app->installEventFilter(this); }

    QSet<int> pending;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (pending.isEmpty())
            return false;
        if (const QKeyEvent* press = RealKey(event, QEvent::KeyPress)) {
            pending.remove(press->key());
            return false;
        }
        // Returns true, eating the event, only when the released key was pending.
        if (const QKeyEvent* release = RealKey(event, QEvent::KeyRelease))
            return pending.remove(release->key());
        return false;
    }
};

// A QPointer, so that once the application has deleted the swallower a new one is made.
QPointer<ReleaseSwallower> swallower;

}  // namespace

StrayKeyReleaseGuard::StrayKeyReleaseGuard(QObject* parent) : QObject(parent)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

StrayKeyReleaseGuard::~StrayKeyReleaseGuard()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (down_.isEmpty() || !app)
        return;
    if (!swallower)
        swallower = new ReleaseSwallower(app);
    swallower->pending.unite(down_);
}

bool StrayKeyReleaseGuard::eventFilter(QObject*, QEvent* event)
{
    if (const QKeyEvent* press = RealKey(event, QEvent::KeyPress))
        down_.insert(press->key());
    else if (const QKeyEvent* release = RealKey(event, QEvent::KeyRelease))
        down_.remove(release->key());
    return false;
}

}  // namespace qw
