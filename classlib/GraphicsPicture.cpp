// TPicture and the registry of graphic classes.
#include <algorithm>
#include <cctype>
#include <utility>

#include "Graphics.hpp"
#include "Jpeg.hpp"
#include "Streaming.hpp"

namespace {

// One registered pairing of a file extension with the graphic class that loads it.
struct FileFormat {
  std::string extension;  // lower case, no dot
  std::string description;
  TClass graphicClass;
};

// The cast to unsigned char keeps bytes above 127 valid input for std::tolower.
std::string LowerAscii(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool SameAsciiText(const std::string& a, const std::string& b) { return LowerAscii(a) == LowerAscii(b); }

// The formats every program knows; units with more formats register them at
// their start-up.
std::vector<FileFormat>& FileFormats() {
  // A function-local static is built on first use, so other units can register formats during
  // their start-up regardless of the order of static initialisation.
  static std::vector<FileFormat> formats = {
      {"bmp", "Bitmaps", ClassOf<TBitmap>()},
      {"ico", "Icons", ClassOf<TIcon>()},
      {"jpeg", "JPEG Image File", ClassOf<TJPEGImage>()},
      {"jpg", "JPEG Image File", ClassOf<TJPEGImage>()},
  };
  return formats;
}

struct ClipboardFormat {
  Word format;
  TClass graphicClass;
};

std::vector<ClipboardFormat>& ClipboardFormats() {
  static std::vector<ClipboardFormat> formats = {{CF_BITMAP, ClassOf<TBitmap>()}};
  return formats;
}

// The search runs newest first, so a later registration of the same format overrides an earlier
// one. It returns nullptr when none matches.
TClass GraphicClassOfClipboardFormat(Word format) {
  const auto& formats = ClipboardFormats();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (it->format == format) return it->graphicClass;
  return nullptr;
}

// A dot counts only after the last path separator. For example, "pic.JPG" gives "JPG", while
// "dir.v2\\file" gives an empty string.
std::string ExtensionOf(const std::string& fileName) {
  std::size_t dot = fileName.find_last_of('.');
  std::size_t sep = fileName.find_last_of("\\/:");
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep)) return {};
  return fileName.substr(dot + 1);
}

// Builds an instance through the class's Create function. A null class, a missing Create, or an
// object that is not a TGraphic throws, and the stray object is freed. The caller owns the result.
TGraphic* NewGraphic(TClass cls) {
  TObject* object = cls && cls->Create ? cls->Create() : nullptr;
  auto* graphic = dynamic_cast<TGraphic*>(object);
  if (!graphic) {
    if (object) object->Free();
    throw EInvalidGraphic("Invalid graphic class " + (cls ? cls->Name : std::string("(nil)")));
  }
  return graphic;
}

}  // namespace

// ".PNG" is stored as "png". Duplicates are allowed, and the lookups take the newest one.
void TPicture::RegisterFileFormat(const std::string& extension, const std::string& description,
                                  TClass graphicClass) {
  std::string ext = LowerAscii(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  FileFormats().push_back({ext, description, graphicClass});
}

// Removes every entry of the class from both the file and the clipboard lists.
void TPicture::UnregisterGraphicClass(TClass graphicClass) {
  auto& formats = FileFormats();
  formats.erase(std::remove_if(formats.begin(), formats.end(),
                               [&](const FileFormat& f) { return f.graphicClass == graphicClass; }),
                formats.end());
  auto& clipboard = ClipboardFormats();
  clipboard.erase(std::remove_if(clipboard.begin(), clipboard.end(),
                                 [&](const ClipboardFormat& f) { return f.graphicClass == graphicClass; }),
                  clipboard.end());
}

void TPicture::RegisterClipboardFormat(Word format, TClass graphicClass) {
  ClipboardFormats().push_back({format, graphicClass});
}

bool TPicture::SupportsClipboardFormat(Word format) { return GraphicClassOfClipboardFormat(format) != nullptr; }

// The extension is normalised the way RegisterFileFormat stores it, so ".JPG" finds "jpg".
TClass TPicture::FindGraphicClassByExtension(const std::string& extension) {
  std::string ext = LowerAscii(extension);
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  const auto& formats = FileFormats();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (it->extension == ext) return it->graphicClass;
  return nullptr;
}

// Only classes with a registered file format can be found; the names are compared without regard
// to ASCII case.
TClass TPicture::FindGraphicClassByName(const std::string& className) {
  const auto& formats = FileFormats();
  for (auto it = formats.rbegin(); it != formats.rend(); ++it)
    if (SameAsciiText(it->graphicClass->Name, className)) return it->graphicClass;
  return nullptr;
}

// --- TPicture ---------------------------------------------------------------

TPicture::TPicture() = default;

TPicture::~TPicture() {
  if (graphic_) graphic_->Free();
}

// Takes ownership of graphic, routes its change events to this picture, and frees the previous
// graphic only after the switch. Changed also drops the cached bitmap.
void TPicture::ReplaceGraphic(TGraphic* graphic) {
  TGraphic* old = std::exchange(graphic_, graphic);
  if (graphic_) graphic_->OnChange = MakeEvent(this, &TPicture::Changed);
  if (old) old->Free();
  Changed(this);
}

// The picture always keeps its own copy, never the caller's object. If Assign throws, the copy is
// freed and the current graphic stays.
void TPicture::SetGraphic(TGraphic* graphic) {
  if (graphic == graphic_) return;
  if (!graphic) {
    ReplaceGraphic(nullptr);
    return;
  }
  // The copy is made through the registry, so the class must be registered.
  TClass cls = FindGraphicClassByName(graphic->ClassName());
  if (!cls) throw EInvalidGraphic("Unknown picture format " + graphic->ClassName());
  TGraphic* copy = NewGraphic(cls);
  try {
    copy->Assign(graphic);
  } catch (...) {
    copy->Free();
    throw;
  }
  ReplaceGraphic(copy);
}

// Dropping rendered_ makes the next Bitmap() call build it again from the current graphic.
void TPicture::Changed(TObject*) {
  rendered_.reset();
  OnChange(this);
}

// With no graphic, an empty TBitmap is created and owned. A TBitmap graphic is returned itself.
// For any other graphic, a cached converted copy is returned, and drawing on that copy does not
// reach the graphic.
TBitmap* TPicture::Bitmap() {
  if (!graphic_) {
    auto* bitmap = new TBitmap();
    ReplaceGraphic(bitmap);
    return bitmap;
  }
  if (auto* bitmap = dynamic_cast<TBitmap*>(graphic_)) return bitmap;
  if (!rendered_) {
    auto rendered = std::make_unique<TBitmap>();
    try {
      rendered->Assign(graphic_);
    } catch (const EConvertError&) {
      // A class that cannot convert itself is drawn on white.
      rendered->SetPixelFormat(pf24bit);
      rendered->SetSize(graphic_->Width(), graphic_->Height());
      rendered->Canvas()->Draw(0, 0, graphic_);
    }
    rendered_ = std::move(rendered);
  }
  return rendered_.get();
}

void TPicture::Assign(TPersistent* source) {
  if (!source) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(source)) {
    SetGraphic(picture->graphic_);
  } else if (auto* graphic = dynamic_cast<TGraphic*>(source)) {
    SetGraphic(graphic);
  } else {
    TPersistent::Assign(source);
  }
}

// A TGraphic target takes this picture's graphic; for a TBitmap target, a picture without a
// graphic leaves it empty.
void TPicture::AssignTo(TPersistent* dest) {
  if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
    graphic->Assign(graphic_);
    return;
  }
  TPersistent::AssignTo(dest);
}

// The extension picks the class, and the new graphic replaces the current one only after it has
// loaded without throwing.
void TPicture::LoadFromFile(const std::string& fileName) {
  std::string ext = ExtensionOf(fileName);
  TClass cls = FindGraphicClassByExtension(ext);
  if (!cls) throw EInvalidGraphic("Unknown picture file extension (." + ext + ")");
  TGraphic* graphic = NewGraphic(cls);
  try {
    graphic->LoadFromFile(fileName);
  } catch (...) {
    graphic->Free();
    throw;
  }
  ReplaceGraphic(graphic);
}

// A picture without a graphic writes no file.
void TPicture::SaveToFile(const std::string& fileName) {
  if (graphic_) graphic_->SaveToFile(fileName);
}

void TPicture::LoadFromClipboardFormat(Word format, HANDLE data, HPALETTE palette) {
  TClass cls = GraphicClassOfClipboardFormat(format);
  if (!cls) throw EInvalidGraphic("Unsupported clipboard format");
  TGraphic* graphic = NewGraphic(cls);
  try {
    graphic->LoadFromClipboardFormat(format, data, palette);
  } catch (...) {
    graphic->Free();
    throw;
  }
  ReplaceGraphic(graphic);
}

void TPicture::SaveToClipboardFormat(Word& format, HANDLE& data, HPALETTE& palette) {
  if (!graphic_) throw EInvalidGraphicOperation("Cannot put an empty picture on the clipboard");
  graphic_->SaveToClipboardFormat(format, data, palette);
}

// The stored form is one length byte and a class name, then the graphic's own data. An empty name
// means no graphic, and the name is looked up only among the registered file formats.
void TPicture::ReadData(TStream* stream) {
  Byte length = 0;
  stream->ReadBuffer(&length, 1);
  std::string name(length, '\0');
  if (length) stream->ReadBuffer(name.data(), length);
  if (name.empty()) {
    ReplaceGraphic(nullptr);
    return;
  }
  TClass cls = FindGraphicClassByName(name);
  if (!cls) throw EInvalidGraphic("Unknown picture format " + name);
  TGraphic* graphic = NewGraphic(cls);
  try {
    graphic->ReadData(stream);
  } catch (...) {
    graphic->Free();
    throw;
  }
  ReplaceGraphic(graphic);
}

// The length of the class name must fit in one byte, so names longer than 255 characters are
// refused before anything is written.
void TPicture::WriteData(TStream* stream) {
  std::string name = graphic_ ? graphic_->ClassName() : std::string();
  if (name.size() > 255) throw EInvalidGraphicOperation("Class name too long: " + name);
  Byte length = static_cast<Byte>(name.size());
  stream->WriteBuffer(&length, 1);
  if (length) stream->WriteBuffer(name.data(), length);
  if (graphic_) graphic_->WriteData(stream);
}

// The last argument writes the "Data" property only for a graphic that is not empty.
void TGraphic::DefineProperties(TFiler* filer) {
  TPersistent::DefineProperties(filer);
  filer->DefineBinaryProperty(
      "Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); }, !Empty());
}

// The picture writes "Data" whenever it holds a graphic, including an empty one.
void TPicture::DefineProperties(TFiler* filer) {
  filer->DefineBinaryProperty(
      "Data", [this](TStream* stream) { ReadData(stream); }, [this](TStream* stream) { WriteData(stream); },
      graphic_ != nullptr);
}
