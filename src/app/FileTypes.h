#pragma once
// The eight kinds of file Tessary knows. Their names ("text/html") are the program's type vocabulary:
// every test of a file's kind compares FolderItem::Type with one of them, and library records carry
// them as item types.
#include "platform/FileTypes.h"

namespace tessary::FileTypes {

inline const fw::FileType pImageJpeg{"image/jpeg", ".jpe;.jpeg;.jpg", "JPEG", "prvw"};
inline const fw::FileType pTextHtml{"text/html", ".html;.htm", "TEXT", "????"};
inline const fw::FileType pVideoQuicktime{"video/quicktime", ".moov;.mov;.qt", "MooV", "TVOD"};
inline const fw::FileType pImageGif{"image/gif", ".gif", "GIFf", "prvw"};
inline const fw::FileType pImagePng{"image/png", ".png", "PNGf", "ogle"};
inline const fw::FileType pTextPhp{"text/php", ".php", "TEXT", "????"};
inline const fw::FileType pTextCss{"text/css", ".css", "TEXT", "????"};
inline const fw::FileType pTextJs{"text/js", ".js", "TEXT", "????"};

// Declares the eight with the framework, in the order above (the first match wins).
void declare();
// Forgets them again at shut-down.
void release();

}  // namespace tessary::FileTypes
