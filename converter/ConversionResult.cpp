#include "converter/ConversionResult.h"

#include <algorithm>
#include <set>
#include <vector>

#include "converter/SourceProbe.h"
#include "foundation/mdlFenwoZantiro.h"
#include "foundation/mdlGetCmdOutput.h"
#include "platform/replace.h"
#include "runtime/strings.h"

namespace zantiro {

using mdlFenwoZantiro::objFile;

namespace {

// The names of a GIF's work file beside its target.
constexpr const char* kWorkPrefix = ".fenwo-";

std::string ParentOf(std::string path) { return objFile.GetParentFolderName(path); }

// The frame number of a status line ("V:   4.0 100/100 ..." gives 100); -1 when it has none.
int32_t FrameOf(const std::string& status) {
  float time = 0, fps = 0;
  int32_t frame = -1;
  ReadGifPlayback(status, time, frame, fps);
  return frame;
}

// The number of a picture the engine names itself in a series ("00000012.jpg" gives 12); 0 for
// any other name.
int32_t PictureNumber(const std::string& path, const std::string& ext) {
  const std::string name = path.substr(path.rfind('/') + 1);
  if (name.size() != 9 + ext.size() || name.compare(8, std::string::npos, "." + ext) != 0) return 0;
  int32_t number = 0;
  for (size_t i = 0; i < 8; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    number = number * 10 + (name[i] - '0');
  }
  return number;
}

RunVerdict Succeeded() {
  RunVerdict v;
  v.success = true;
  return v;
}
RunVerdict NotReplaced() {
  RunVerdict v;
  v.notReplaced = true;
  return v;
}

}  // namespace

std::string RunFolder(const std::string& target, const std::string& kind) {
  const std::string folder = ParentOf(target);
  if (kind == "gif" || win::IsFolder(folder)) return folder;
  return ParentOf(vb::Left(folder, vb::Len(folder) - 1));
}

int32_t SeriesCount(const std::string& firstStatus, const std::string& lastStatus, int32_t step) {
  const int32_t first = FrameOf(firstStatus), last = FrameOf(lastStatus);
  if (first < 1 || last < first || step < 1) return 0;
  // The status lines count every decoded frame (after a seek, from the frame the engine starts
  // at), whatever the frame step passes on: the first of every step frames.
  return (last - first) / step + 1;
}

ResultFiles::ResultFiles(const EncodeJob& job)
    : gif_(job.kind == "gif"), target_(job.target), ext_(job.kind), n_(job.n), step_(job.step) {
  folder_ = RunFolder(target_, job.kind);
  series_ = ParentOf(target_);
  folderId_ = win::GetFileId(folder_);
  if (!gif_) {
    watch_ = std::make_unique<win::WriteWatch>(target_);
    return;
  }
  readOnly_ = win::IsReadOnlyFile(target_);
  if (readOnly_) return;
  win::RemoveStaleTempFiles(folder_, kWorkPrefix);
  work_ = win::GetTempFileNameA(folder_, kWorkPrefix);
}

ResultFiles::~ResultFiles() { ReleaseWorkFile(); }

void ResultFiles::ReleaseWorkFile() {
  if (work_.empty()) return;
  if (!moved_) win::DeleteFileA(work_);
  win::ReleaseTempFile(work_);
  work_.clear();
}

bool ResultFiles::Ready() const { return !gif_ || (!readOnly_ && !work_.empty()); }

RunVerdict ResultFiles::Judge() {
  if (readOnly_) return NotReplaced();
  // The folder went, or another took its name: nothing the run wrote is where the user looks.
  RunVerdict verdict;
  if (win::GetFileId(folder_) != folderId_) {
    verdict.reason = 145;
    verdict.folder = folder_;
  } else {
    verdict = gif_ ? JudgeGif() : JudgeSeries();
  }
  ReleaseWorkFile();
  return verdict;
}

RunVerdict ResultFiles::JudgeGif() {
  if (work_.empty()) return Failed(true);
  if (win::FileLen(work_) < 1) return Failed(false);
  const win::PictureState state = win::FlushFileBuffers(work_) ? win::JudgePicture(work_) : win::PictureState::Broken;
  if (state != win::PictureState::Whole || !mdlGetCmdOutput::EngineEndedNormally)
    return Failed(state == win::PictureState::Broken);
  moved_ = win::MoveFileExA(work_, target_, win::MOVEFILE_REPLACE_EXISTING | win::MOVEFILE_WRITE_THROUGH) != 0;
  return moved_ ? Succeeded() : NotReplaced();
}

RunVerdict ResultFiles::JudgeSeries() {
  const std::vector<std::string> written = watch_->Written();
  std::set<int32_t> numbers;
  bool whole = written.empty() || win::FlushFileBuffers(folder_);
  for (const std::string& picture : written) {
    const int32_t number = PictureNumber(picture, ext_);
    if (number == 0) continue;
    numbers.insert(number);
    if (!win::IsWholePicture(picture)) whole = false;
  }
  // Numbered from 1 without a gap: the numbers are 1 to their count.
  const int32_t count = static_cast<int32_t>(numbers.size());
  const bool gapless = numbers.empty() || *numbers.rbegin() == count;
  // As many as the engine's status lines count, or when they count no frames, as many as were
  // asked for, give or take one (the frame step's rounding).
  const int32_t counted = SeriesCount(mdlGetCmdOutput::FirstStatusLine, mdlGetCmdOutput::LastStatusLine, step_);
  const int32_t wanted = counted > 0 ? counted : std::max(1, n_ - 1);
  const bool complete = whole && gapless && count >= wanted;
  if (complete && mdlGetCmdOutput::EngineEndedNormally) return Succeeded();
  // An engine that read its source and stopped where an older picture stands was cut short too:
  // it could not write that picture (its status line is printed only after the picture).
  std::string next = std::to_string(count + 1);
  next = series_ + std::string(8 - std::min<size_t>(8, next.size()), '0') + next + "." + ext_;
  const bool stoppedAtOld = !mdlGetCmdOutput::LastStatusLine.empty() && objFile.FileExists(next);
  return Failed((count > 0 && !complete) || stoppedAtOld);
}

// A failure's reason: a full disk (asked while the run's own files still take their room), a
// result cut short or refused by the disk, else a source the engine could not read.
RunVerdict ResultFiles::Failed(bool cut) {
  RunVerdict v;
  v.reason = win::IsDiskFull(folder_) ? 146 : cut ? 147 : 6;
  return v;
}

}  // namespace zantiro
