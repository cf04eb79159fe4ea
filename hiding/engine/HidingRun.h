#pragma once

#include <cstdint>

namespace qw {

struct MIHS;

// Where a run shows its progress: the range 0 … L / P once, then the number
// of full data chunks done after each one.
class RunProgress {
public:
    virtual ~RunProgress() = default;
    virtual void SetProgressRange(double maximum) = 0;
    virtual void SetProgressValue(std::int64_t chunksDone) = 0;
};

class HideInteraction : public RunProgress {
public:
    // The 8-bit question: true when the user would rather choose a carrier
    // of more colours.
    virtual bool WantsDeeperCarrier() = 0;
};

enum class HideOutcome {
    Done,            // the result picture is in KvtTemp.tmp
    DepthRefused,    // 1 or 4 bits per pixel, or a depth outside the table
    DeeperWanted,    // 8 bits per pixel and the user wants another carrier
    TooSmall,        // the picture cannot hold the header or the secret
    WriteFailed,     // the working files could not be written; nothing changed
};

enum class ExtractOutcome {
    NoHiddenData,
    WrongPassword,
    Extracted,    // KvtTemp.tmp holds the hidden bytes
    WriteFailed,  // the working files could not be written; nothing changed
};

// Hides the secret file in the hiding side's picture under the module's
// PassText and HidingFileExt, and leaves the result picture in KvtTemp.tmp. On a
// refusal both files stay open and KvtTemp.tmp is untouched.
HideOutcome HideInBitmap(MIHS& module, HideInteraction& ui);

// Looks for hidden data in the extraction side's picture and takes it out
// into KvtTemp.tmp when the password field matches; ExtractionFileExt then
// holds the extension the header carries.
ExtractOutcome ExtractFromBitmap(MIHS& module, RunProgress& ui);

}  // namespace qw
