#pragma once
// The class of the Explorer thumbnail handler for .tarn files. The installer
// (scripts/windows/installer.nsi) registers the same number.
#include <windows.h>

namespace tarn {

// {B4B04BD5-EC45-4290-AC2F-D5AEEBE9143C}
inline constexpr GUID kThumbnailHandlerClass = {
    0xb4b04bd5, 0xec45, 0x4290, {0xac, 0x2f, 0xd5, 0xae, 0xeb, 0xe9, 0x14, 0x3c}};

}  // namespace tarn
