#pragma once

#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>

namespace qw {

// The hiding module's state, shared by the dialog and the runs; it lives as
// long as the library stays loaded. The open files stand for the module's
// file numbers: 1 the picture (each side keeps its own), 2 the secret file;
// number 3, the working file, is open only during a run or a save. Each side
// keeps its own file extension too, so that neither side's step changes what
// the other stores or offers.
struct MIHS {
    QString PassText;           // the first six characters of the typed password
    QString HidingFileExt;      // the imported secret's extension, 4 characters or more
    QString ExtractionFileExt;  // the extension read from the picture by the last extraction
    std::int16_t BitsPerByte = 0;
    bool HideDone = false;
    bool MarkFound = false;
    bool PassMatched = false;

    std::unique_ptr<QFile> HidingPicture;      // file 1 of the hiding side: the carrier
    std::unique_ptr<QFile> ExtractionPicture;  // file 1 of the extraction side
    std::unique_ptr<QFile> SecretFile;         // file 2

    QString WorkFolder;  // where KvtTemp.tmp and KvtPa.tmp lie
};

// Opens a chosen file for reading; null when it is no regular file or
// cannot be opened.
std::unique_ptr<QFile> OpenChosenFile(const QString& path);

}  // namespace qw
