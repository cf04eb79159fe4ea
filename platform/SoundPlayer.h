#pragma once

#include <QString>
#include <QStringList>

namespace qw {

// Plays a .wav file without waiting. A missing file or no audio device plays
// nothing and reports nothing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString& path) = 0;
};

class RecordingSoundPlayer final : public SoundPlayer {
public:
    void Play(const QString& path) override { played.append(path); }
    QStringList played;
};

// The process-wide player (Qt Multimedia); tests install a recorder.
SoundPlayer& Sounds();
void SetSoundPlayer(SoundPlayer* player);

}  // namespace qw
