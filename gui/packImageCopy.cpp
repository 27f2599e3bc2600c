#include "gui/packImageCopy.h"

#include <filesystem>

#include <wx/image.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "app/platform.h"
#include "app/strings.h"
#include "core/fileWrite.h"
#include "gui/fieldText.h"
#include "video/video.h"

namespace {

// Far more than anyone keeps of one name; the search ends there.
constexpr int maxNameNumber = 10000;

bool exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

// The picked name, or the first "stem-n.ext" no file in the folder has.
std::string freeName(const std::string& folder, const std::string& name) {
    const std::filesystem::path picked(name);
    const std::string stem = picked.stem().string(), extension = picked.extension().string();
    for (int n = 2; n <= maxNameNumber; ++n) {
        const std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (!exists(packFilePath(folder, candidate))) return candidate;
    }
    return "";
}

bool saveImage(const wxImage& image, const std::string& path) {
    const wxString extension = fromBytes(std::filesystem::path(path).extension().string()).Mid(1);
    const wxImageHandler* handler = wxImage::FindHandler(extension, wxBITMAP_TYPE_ANY);
    wxMemoryOutputStream encoded;
    if (!handler || !image.SaveFile(encoded, handler->GetType())) return false;
    const size_t size = encoded.GetLength();
    std::string bytes(size, '\0');
    encoded.CopyTo(bytes.data(), size);
    return writeFileReplacing(path, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace

bool addPickedPackImage(video& v, const std::string& pickedPath, std::string& fileName) {
    if (v.packFolder.empty()) return false;
    wxImage image;
    {
        wxLogNull quiet;  // a file that is no image is refused without a message box
        if (!image.LoadFile(fromBytes(pickedPath), wxBITMAP_TYPE_ANY)) return false;
    }
    createFolder(v.packFolder);
    std::string name = std::filesystem::path(pickedPath).filename().string();
    std::string path = packFilePath(v.packFolder, name);
    if (path.empty()) return false;
    if (!sameFile(path, pickedPath)) {
        if (exists(path)) {
            name = freeName(v.packFolder, name);
            path = packFilePath(v.packFolder, name);
        }
        if (path.empty() || !saveImage(image, path)) return false;
    }
    v.addPackImage(name);
    fileName = name;
    return true;
}
