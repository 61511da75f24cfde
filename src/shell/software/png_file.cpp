/*
 * Writes and reads PNG files through two separate interfaces of libpng. Writing uses the classic
 * one, which reports a failure by a long jump: the callbacks leave the reason in a WriteTarget,
 * WriteRows comes back with false, and WritePng passes the reason on. The overloads for a path
 * lead through ReplaceFileWith to the one for a descriptor, and those for a picture supply its
 * rows to the row-by-row ones. Reading uses the simplified png_image interface, and both ways in
 * end in FinishRead, which checks the size before it makes room for the pixels.
 */
#include "shell/software/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/durable_file.h"

namespace quillix {
namespace {

// Where libpng's callbacks leave what went wrong.
struct WriteTarget {
  int fd = -1;
  std::string error;
};

// Hands libpng's bytes to the descriptor; a short write goes on where it stopped, and a call
// interrupted by a signal is repeated.
void WriteBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<WriteTarget*>(png_get_io_ptr(png));
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::write(target->fd, data + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that takes nothing could repeat for ever, so it counts as a full disk; errno has a
    // meaning only when n is negative.
    if (n <= 0) {
      target->error = std::string("cannot write it: ") + std::strerror(n < 0 ? errno : ENOSPC);
      // png_error does not return: it runs OnWriteError, which jumps back into WriteRows. The
      // reason must be stored before it.
      png_error(png, "write failed");
    }
    done += static_cast<std::size_t>(n);
  }
}

// The descriptor is flushed to disk by its owner.
void FlushNothing(png_structp) {}

void OnWriteError(png_structp png, png_const_charp message) {
  auto* target = static_cast<WriteTarget*>(png_get_error_ptr(png));
  // The system's reason, left by WriteBytes, wins over the general message that libpng passes on.
  if (target->error.empty()) target->error = message;
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Everything libpng needs while one file is written; freed on every way out.
class PngWriter {
 public:
  explicit PngWriter(WriteTarget& target)
      : png_(png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, OnWriteError, IgnoreWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  // Also serves when only part of the set-up worked, since libpng accepts null pointers here.
  ~PngWriter() { png_destroy_write_struct(&png_, &info_); }
  PngWriter(const PngWriter&) = delete;
  PngWriter& operator=(const PngWriter&) = delete;

  png_structp png() { return png_; }
  png_infop info() { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};

// Rows are handed to libpng one at a time from here: setjmp forbids objects
// with destructors between it and the longjmp.
// The rows come from `rows`, which makes them as they are asked for (its
// own objects live outside this frame).
bool WriteRows(PngWriter& writer, int width, int height, const PngRows& rows,
               std::vector<png_byte>& row) {
  png_structp png = writer.png();
  // Set before the first call that can fail, since OnWriteError jumps here. After a jump only the
  // return runs, so no local changed since setjmp is read.
  if (setjmp(png_jmpbuf(png))) return false;
  // The error pointer given at creation is the WriteTarget, so both callbacks work on the same
  // one.
  png_set_write_fn(png, png_get_error_ptr(png), WriteBytes, FlushNothing);
  png_set_IHDR(png, writer.info(), static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, writer.info());
  for (int y = 0; y < height; ++y) {
    const Colour* pixels = rows(y);
    for (int x = 0; x < width; ++x) {
      const Colour c = pixels[x];
      row[3 * x] = static_cast<png_byte>(RedOf(c));
      row[3 * x + 1] = static_cast<png_byte>(GreenOf(c));
      row[3 * x + 2] = static_cast<png_byte>(BlueOf(c));
    }
    png_write_row(png, row.data());
  }
  // Writes what the compressor still holds and the end chunk; without it the file would be cut
  // short.
  png_write_end(png, nullptr);
  return true;
}

// A descriptor closed on every way out.
class OpenDescriptor {
 public:
  explicit OpenDescriptor(int fd) : fd_(fd) {}
  ~OpenDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenDescriptor(const OpenDescriptor&) = delete;
  OpenDescriptor& operator=(const OpenDescriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// After png_image_begin_read_*: checks the size, then decodes.
std::optional<Picture> FinishRead(png_image& image, int id, PictureBound largest,
                                  std::string& error) {
  // Only the header has been read so far, so an oversized picture is refused before memory is
  // taken for its pixels.
  if (image.width == 0 || image.height == 0 ||
      image.width > static_cast<png_uint_32>(largest.width) ||
      image.height > static_cast<png_uint_32>(largest.height)) {
    error = "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
            " pixels; at most " + std::to_string(largest.width) + "x" +
            std::to_string(largest.height) + " fit where it is shown";
    png_image_free(&image);
    return std::nullopt;
  }
  // Set before PNG_IMAGE_SIZE, which reckons from the format: at four bytes a pixel, 20x10 pixels
  // need 800.
  image.format = PNG_FORMAT_RGBA;
  std::vector<unsigned char> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    error = image.message;
    png_image_free(&image);
    return std::nullopt;
  }
  Picture p = BlankPicture(id, static_cast<int>(image.width), static_cast<int>(image.height), 0);
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    const unsigned char* px = &bytes[i * 4];
    // Only alpha 0 counts as transparent; a pixel with alpha 1 to 255 keeps its colour and loses
    // its alpha.
    p.pixels[i] = px[3] == 0 ? kKeyTransparentColour : RgbColour(px[0], px[1], px[2]);
  }
  return p;
}

png_image NewImage() {
  png_image image;
  // libpng wants the structure zeroed, with its version set, before a read begins.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  return image;
}

}  // namespace

bool WritePng(int fd, int width, int height, const PngRows& rows, std::string& error) {
  WriteTarget target{fd, {}};
  PngWriter writer(target);
  if (writer.png() == nullptr || writer.info() == nullptr) {
    error = "cannot start the PNG writer";
    return false;
  }
  // Three bytes a pixel, so 200 pixels take 600. It lives here, outside WriteRows, so that a jump
  // skips no destructor.
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (WriteRows(writer, width, height, rows, row)) return true;
  error = target.error.empty() ? "cannot write it" : target.error;
  return false;
}

bool WritePng(int fd, const Picture& picture, std::string& error) {
  return WritePng(
      fd, picture.pixelWidth, picture.pixelHeight, [&picture](int y) { return picture.Row(y); },
      error);
}

bool WritePng(const std::string& path, int width, int height, const PngRows& rows,
              std::string& error) {
  return ReplaceFileWith(
      path,
      [&](int fd, std::string& failure) { return WritePng(fd, width, height, rows, failure); },
      NewFileAccess::AsUmaskAllows, error);
}

bool WritePng(const std::string& path, const Picture& picture, std::string& error) {
  return WritePng(
      path, picture.pixelWidth, picture.pixelHeight, [&picture](int y) { return picture.Row(y); },
      error);
}

std::optional<Picture> ReadPng(const std::string& path, int id, PictureBound largest,
                               std::string& error) {
  // Non-blocking, so that a FIFO or a terminal in its place cannot hang the
  // start; then only a regular file is read.
  OpenDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  // Asked of the descriptor and not of the path, so that the file tested is the one read.
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    return std::nullopt;
  }
  FILE* file = ::fdopen(fd.get(), "rb");
  if (file == nullptr) {
    error = std::string("cannot read it: ") + std::strerror(errno);
    return std::nullopt;
  }
  // The FILE now owns the descriptor and fclose below closes it; without the release it would be
  // closed twice.
  fd.release();
  png_image image = NewImage();
  std::optional<Picture> picture;
  if (png_image_begin_read_from_stdio(&image, file)) {
    picture = FinishRead(image, id, largest, error);
  } else {
    error = image.message;
  }
  std::fclose(file);
  return picture;
}

std::optional<Picture> ReadPngBytes(std::span<const std::uint8_t> bytes, int id,
                                    PictureBound largest, std::string& error) {
  png_image image = NewImage();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    error = image.message;
    return std::nullopt;
  }
  return FinishRead(image, id, largest, error);
}

}  // namespace quillix
