// The picture code announces itself (shell/face/picture_code.h) wherever it
// is linked: in the module the
// program loads for a screenshot, and in programs that link it directly. The
// symbol below is what those programs' links ask for (-u), so that this file
// is taken from the static library although nothing calls into it.
#include "shell/face/picture_code.h"
#include "shell/software/screenshot.h"
#include "shell/software/skin_files.h"

extern "C" {
extern const bool quillix_pictures_linked;
const bool quillix_pictures_linked =
    (quillix::LinkPictures({quillix::WriteScreenshot, quillix::LoadUserSkin}), true);
}
