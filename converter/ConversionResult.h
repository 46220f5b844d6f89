// What a conversion run writes and how its result is judged. A GIF is written under a name of
// its own beside its target and takes the target's place only when whole, so an old GIF of that
// name stays as it was through a failed or stopped run. A series is a success only when this run
// wrote every picture it was to write: numbered from 00000001 without a gap, each whole, as many
// as the run's count. The engine ends normally after its writes failed, so its end alone proves
// nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "converter/ConversionCommand.h"
#include "platform/fs.h"

namespace win {
class WriteWatch;
}

namespace zantiro {

// How a run ended, as the result message tells it.
struct RunVerdict {
  bool success = false;
  bool notReplaced = false;  // the old GIF could not be replaced (text 144)
  int reason = 6;            // a failure's text: 6, 145 (the folder went), 146 (disk full) or 147
  std::string folder;        // the folder that went or was replaced (text 145)
};

// The folder a run writes into: the GIF's, the series folder, or for a series folder the engine
// makes, the one it goes in (with a trailing "/").
std::string RunFolder(const std::string& target, const std::string& kind);

// The pictures a series run was to write: from the frame numbers of its first and last status
// lines and the frame step, 0 when the lines count no frames (H.264 in MP4 shows 0/0).
int32_t SeriesCount(const std::string& firstStatus, const std::string& lastStatus, int32_t step);

// The files of one run, from before the engine starts until the result is judged.
class ResultFiles {
 public:
  explicit ResultFiles(const EncodeJob& job);
  ~ResultFiles();
  ResultFiles(const ResultFiles&) = delete;
  ResultFiles& operator=(const ResultFiles&) = delete;

  // The file the engine writes the GIF to; "" for a series.
  const std::string& WorkFile() const { return work_; }
  // Whether the engine may run: not for a GIF whose old file cannot be replaced or whose work file
  // could not be made.
  bool Ready() const;
  // The result of the run that has ended (read from the runner), the GIF put in its place when
  // whole; the work file is gone afterwards.
  RunVerdict Judge();

 private:
  RunVerdict JudgeGif();
  RunVerdict JudgeSeries();
  RunVerdict Failed(bool cut);
  void ReleaseWorkFile();

  const bool gif_;
  const std::string target_, ext_;
  const int32_t n_, step_;
  std::string folder_;      // the folder the run writes into, or the one a new series folder goes in
  std::string series_;      // a series' own folder
  std::optional<win::FileId> folderId_;
  bool readOnly_ = false;   // an old GIF that cannot be replaced
  std::string work_;
  bool moved_ = false;
  std::unique_ptr<win::WriteWatch> watch_;
};

}  // namespace zantiro
