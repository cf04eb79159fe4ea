#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <map>
#include <QSoundEffect>
#include <QUrl>
#include <memory>

namespace qw {

namespace {

class QtSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override
    {
        if (!QFileInfo(path).isFile() || QCoreApplication::instance() == nullptr)
            return;
        // One effect per file, kept for the run: replaying restarts it.
        if (effects_.empty()) {
            // Multimedia's own caches go at exit, before this player would:
            // the effects must go with the application object.
            QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [this] { effects_.clear(); });
        }
        auto& effect = effects_[path];
        if (!effect) {
            effect = std::make_unique<QSoundEffect>();
            effect->setSource(QUrl::fromLocalFile(path));
        }
        effect->play();
    }

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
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
