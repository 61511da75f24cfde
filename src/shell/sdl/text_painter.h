#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "shell/face/face_geometry.h"

namespace quillix {

struct FontFiles {
  std::string regular;
  std::string bold;
};

// The DejaVu Sans faces of the system, or nothing when the regular face is
// missing (a missing bold face falls back to the regular one).
std::optional<FontFiles> FindFontFiles();

enum class Weight { Regular, Bold };
enum class Align { Left, Centre };

struct TextStyle {
  Weight weight = Weight::Regular;
  int pixelSize = 12;
  SDL_Color colour{0, 0, 0, 255};
  Align align = Align::Centre;
};

// Writes UTF-8 text with the DejaVu faces. Rendered texts are kept as
// textures, because the face repaints the same hundred labels on every frame.
class TextPainter {
 public:
  TextPainter(SDL_Renderer* renderer, FontFiles files);
  ~TextPainter();
  TextPainter(const TextPainter&) = delete;
  TextPainter& operator=(const TextPainter&) = delete;

  // Writes text centred vertically in the box, aligned horizontally as asked,
  // and shrunk to the box's width when it would not fit.
  void Draw(std::string_view text, const TextStyle& style, const FaceRect& box);
  // Pixel sizes change with the window: fonts and textures of the old size go.
  void Forget();

 private:
  using FontKey = std::pair<Weight, int>;
  using TextureKey = std::tuple<std::string, Weight, int, std::uint32_t>;
  struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
  };
  struct FontCloser {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
  };
  using OwnedTexture = std::unique_ptr<SDL_Texture, TextureDeleter>;

  TTF_Font* Font(Weight weight, int pixelSize);
  SDL_Texture* Texture(std::string_view text, const TextStyle& style);

  SDL_Renderer* renderer_;
  FontFiles files_;
  std::map<FontKey, std::unique_ptr<TTF_Font, FontCloser>> fonts_;
  std::map<TextureKey, OwnedTexture> textures_;
};

}  // namespace quillix
