/*
 * Moves programs between listing files, program links and the session, telling the user of each
 * failure. A file is checked, read and measured, a link is decoded, and both then meet in
 * LoadListing, which parses the text, asks before replacing a program and loads the steps. Only a
 * successful load reaches the `show` callback. Saving goes the other way: the listing is made
 * under the session's lock and written after the lock is released.
 */
#include "shell/qt/program_file.h"

#include <QFileDialog>
#include <QMessageBox>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/durable_file.h"
#include "core/program_memory.h"
#include "keys/program_link.h"
#include "keys/program_listing.h"
#include "shell/qt/window_start.h"

namespace quillix {
namespace {

const QString kTitle = QStringLiteral("Quillix: program file");
const QString kListings = QStringLiteral("Program listings (*.txt *.lst);;All files (*)");

// Said in a message, and on standard error for whoever started the window.
void Say(QWidget* window, const QString& text) {
  // Written before the box is shown, so the text is on standard error even while the box waits or
  // when nobody would see one.
  std::cerr << "quillix: " << text.toStdString() << "\n";
  if (SomeoneSeesMessages()) QMessageBox::warning(window, kTitle, text);
}

// Nobody to ask is no agreement.
bool Agreed(QWidget* window, const QString& question) {
  return SomeoneSeesMessages() &&
         QMessageBox::question(window, kTitle, question) == QMessageBox::Yes;
}

QString Text(const std::string& s) {
  return QString::fromStdString(s);
}

// Loads the listing `text` read from `name` once the user agrees to replace
// the program there is; what went wrong is said.
void LoadListing(QWidget* window, Session& session, const std::string& text, const QString& name,
                 const std::function<void(const Update&)>& show) {
  std::vector<std::int32_t> steps;
  ListingProblem refused;
  // Parsing comes before the question, so the user is never asked to give up a program for a
  // listing that cannot be read.
  if (!ReadListing(text, kMaxSteps, steps, refused)) {
    return Say(window, name + " is not a listing the calculator can read (" +
                           Text(DescribeListingProblem(refused)) +
                           "); the program is left as it is.");
  }
  // With no program there is nothing to lose, so the load goes ahead unasked, even where no
  // question could be shown.
  if (const int lines = session.ProgramSteps(); lines > 0) {
    // The name goes in last: each arg() fills the lowest marker left, so a file name containing
    // "%2" would otherwise take the place meant for a number.
    const QString question =
        QStringLiteral("Replace the program of %1 lines with the %2 lines of %3?")
            .arg(lines)
            .arg(steps.size())
            .arg(name);
    if (!Agreed(window, question)) return;
  }
  // An empty result is the session's refusal while a program runs; `show` is then not called.
  const std::optional<Update> update = session.LoadProgram(steps);
  if (!update) {
    return Say(window,
               QStringLiteral("A program is running: stop it first (R/S), then open it again."));
  }
  show(*update);
}

}  // namespace

void OpenProgramFile(QWidget* window, Session& session, const std::filesystem::path& file,
                     const std::function<void(const Update&)>& show) {
  const QString name = Text(file.string());
  // Only a regular file is read: a FIFO or a device would never end.
  std::string problem;
  if (!CanReplace(file, problem)) return Say(window, name + " cannot be read: " + Text(problem));
  // One byte more than the limit is asked for, so that a file of exactly the limit passes while a
  // longer one yields limit + 1 bytes and is refused below, without being read whole.
  const FileStart read = ReadFileStart(file, kLargestListingBytes + 1);
  if (read.outcome != ReadOutcome::Read) {
    return Say(window, name + " cannot be read" +
                           (read.error.empty() ? QString() : ": " + Text(read.error)));
  }
  if (read.bytes.size() > kLargestListingBytes)
    return Say(window, name + " is too large for a listing");
  LoadListing(window, session, std::string(read.bytes.begin(), read.bytes.end()), name, show);
}

void OpenProgramLink(QWidget* window, Session& session, const std::string& link,
                     const std::function<void(const Update&)>& show) {
  std::string error;
  const std::optional<std::string> text = ListingOfProgramLink(link, error);
  if (!text) {
    return Say(window, QStringLiteral("The program link cannot be read (") + Text(error) +
                           "); the program is left as it is.");
  }
  LoadListing(window, session, *text, QStringLiteral("the program link"), show);
}

void ChooseProgramFile(QWidget* window, Session& session,
                       const std::function<void(const Update&)>& show) {
  const QString name =
      QFileDialog::getOpenFileName(window, QStringLiteral("Open a program"), QString(), kListings);
  // A cancelled dialog returns an empty name, and nothing happens.
  if (!name.isEmpty()) OpenProgramFile(window, session, name.toStdString(), show);
}

void SaveProgramFile(QWidget* window, Session& session) {
  const QString name = QFileDialog::getSaveFileName(window, QStringLiteral("Save the program"),
                                                    QString(), kListings);
  if (name.isEmpty()) return;
  std::string listing;
  {
    // Held only while the listing is built from the machine's state. The text is a copy, so a slow
    // disk does not keep the lock from others.
    const auto lock = session.Lock();
    listing = ProgramListing(session.Machine());
  }
  std::string error;
  const std::vector<std::uint8_t> bytes(listing.begin(), listing.end());
  if (!ReplaceFile(name.toStdString(), bytes, error)) {
    Say(window, name + " was not written: " + Text(error));
  }
}

}  // namespace quillix
