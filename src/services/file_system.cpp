/*
 * Supplies the default bulk reading of file lengths, one FileLen call for each name still without
 * a length.
 */
#include "services/file_system.h"

#include "services/error.h"

namespace tavix {

std::vector<std::optional<std::uint64_t>>
FileSystem::FileLens(const std::string& folder, const std::vector<std::string_view>& names) {
    std::vector<std::optional<std::uint64_t>> lengths(names.size());
    FileLensOneByOne(folder, names, lengths);
    return lengths;
}

// `lengths` must hold a slot for each name.
void FileSystem::FileLensOneByOne(const std::string& folder,
                                  const std::vector<std::string_view>& names,
                                  std::vector<std::optional<std::uint64_t>>& lengths) {
    std::string path = folder;
    if (path.empty() || path.back() != '\\')
        path += '\\';
    // The folder part stays in place; each name overwrites only what follows it.
    const std::size_t nameAt = path.size();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (lengths[i])
            continue;
        path.replace(nameAt, std::string::npos, names[i]);
        try {
            lengths[i] = FileLen(path);
        } catch (const Error& error) {
            // The slot stays empty; any other error ends the loop, leaving the lengths already
            // read in place.
            if (error.Kind() != ErrorKind::NotAFile)
                throw;
        }
    }
}

} // namespace tavix
