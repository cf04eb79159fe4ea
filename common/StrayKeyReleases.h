#pragma once

#include <QObject>
#include <QSet>

namespace qw {

// A modal box that a key press closes (Enter on its button) leaves the key's
// release to the window below, where it would act as a key typed there. While
// a guard lives it notes the keys pressed; the releases of the keys still
// down when it ends are swallowed.
class StrayKeyReleaseGuard final : public QObject {
public:
    explicit StrayKeyReleaseGuard(QObject* parent = nullptr);
    ~StrayKeyReleaseGuard() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSet<int> down_;
};

}  // namespace qw
