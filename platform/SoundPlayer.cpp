#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <map>

namespace qw {

namespace {

class QtSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override
    {
        QCoreApplication* application = QCoreApplication::instance();
        if (!QFileInfo(path).isFile() || application == nullptr)
            return;
        // One effect per file, kept for the run: replaying restarts it. The
        // application owns the effects, so they never outlive Multimedia's
        // own state: a program ended through exit() (Qt does so when the
        // display goes away) leaves them to the process's end.
        QPointer<QSoundEffect>& effect = effects_[path];
        if (!effect) {
            effect = new QSoundEffect(application);
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->play();
    }

private:
    std::map<QString, QPointer<QSoundEffect>> effects_;
};

SoundPlayer* installedPlayer = nullptr;

}  // namespace

SoundPlayer& Sounds()
{
    if (installedPlayer)
        return *installedPlayer;
    static QtSoundPlayer player;
    return player;
}

void SetSoundPlayer(SoundPlayer* player) { installedPlayer = player; }

}  // namespace qw
