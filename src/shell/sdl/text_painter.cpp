/*
 * Finds the font files and draws text through two caches, one of open fonts and one of rendered
 * textures. Draw asks Texture for a rendering, which opens a font through Font only when the text
 * is not cached yet, then fits the result into the box. A font or rendering that fails leaves the
 * text out without stopping the frame.
 */
#include "shell/sdl/text_painter.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace quillix {
namespace {

constexpr const char* kFontDirectory = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kRegularFont = "DejaVuSans.ttf";
constexpr const char* kBoldFont = "DejaVuSans-Bold.ttf";

// The display text changes with every digit; old renderings are dropped
// wholesale rather than tracked one by one.
constexpr std::size_t kMaxCachedTextures = 600;

// Gives the colour an ordering that the cache's map key can use: {255, 251, 231, 255} becomes
// 0xFFE7FBFF.
std::uint32_t PackColour(SDL_Color c) {
  return static_cast<std::uint32_t>(c.r) | static_cast<std::uint32_t>(c.g) << 8 |
         static_cast<std::uint32_t>(c.b) << 16 | static_cast<std::uint32_t>(c.a) << 24;
}

bool IsFile(const std::string& path) {
  // With an error code the check reports false on a failure instead of throwing.
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<FontFiles> FindFontFiles() {
  const std::string directory = kFontDirectory;
  const std::string regular = directory + kRegularFont;
  if (!IsFile(regular)) return std::nullopt;
  const std::string bold = directory + kBoldFont;
  return FontFiles{regular, IsFile(bold) ? bold : regular};
}

TextPainter::TextPainter(SDL_Renderer* renderer, FontFiles files)
    : renderer_(renderer), files_(std::move(files)) {}

TextPainter::~TextPainter() {
  // Textures belong to the renderer and fonts to SDL_ttf: both go before them.
  Forget();
}

void TextPainter::Forget() {
  textures_.clear();
  fonts_.clear();
}

TTF_Font* TextPainter::Font(Weight weight, int pixelSize) {
  const FontKey key{weight, pixelSize};
  auto it = fonts_.find(key);
  if (it == fonts_.end()) {
    const std::string& path = weight == Weight::Bold ? files_.bold : files_.regular;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    // A font that failed to open is stored as null too, so it is not tried again until Forget.
    it = fonts_.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(font)).first;
  }
  return it->second.get();
}

// The cache owns the returned texture. Use it before the next call, which may empty the cache.
SDL_Texture* TextPainter::Texture(std::string_view text, const TextStyle& style) {
  // Alignment is not part of the key, because it moves the texture without changing its pixels.
  TextureKey key{std::string(text), style.weight, style.pixelSize, PackColour(style.colour)};
  const auto found = textures_.find(key);
  if (found != textures_.end()) return found->second.get();

  TTF_Font* font = Font(style.weight, style.pixelSize);
  if (font == nullptr) return nullptr;
  // The key's string is passed because a string_view need not end in a null character.
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, std::get<0>(key).c_str(), style.colour);
  if (surface == nullptr) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  SDL_FreeSurface(surface);
  if (texture == nullptr) return nullptr;

  // Clearing comes before the insertion, so the texture about to be returned survives.
  if (textures_.size() >= kMaxCachedTextures) textures_.clear();
  textures_.emplace(std::move(key), OwnedTexture(texture));
  return texture;
}

void TextPainter::Draw(std::string_view text, const TextStyle& style, const FaceRect& box) {
  if (text.empty() || box.w <= 0 || box.h <= 0) return;
  SDL_Texture* texture = Texture(text, style);
  if (texture == nullptr) return;
  int width = 0;
  int height = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
  // The height shrinks in proportion: 120 by 16 in a box 90 wide becomes 90 by 12.
  if (width > box.w) {
    // Long labels are narrowed rather than spilling onto their neighbours.
    height = std::max(1, height * box.w / width);
    width = box.w;
  }
  const int x = style.align == Align::Left ? box.x : box.x + (box.w - width) / 2;
  // Text taller than the box gets a negative offset and overhangs evenly above and below, since
  // only the width is fitted.
  const SDL_Rect target{x, box.y + (box.h - height) / 2, width, height};
  SDL_RenderCopy(renderer_, texture, nullptr, &target);
}

}  // namespace quillix
