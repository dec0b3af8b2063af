// The recent-files list: at most ten paths, newest first, kept in the INI file's section
// "<placement section>\TfrmMain.MRU" as "Item_0" ... "Item_9".
#pragma once

#include "platform/settings_storage.h"

#include <string>
#include <vector>

namespace kalvet {

class TRecentFiles {
public:
    static constexpr size_t kCapacity = 10;
    // Puts path at the top; an equal entry (exact comparison) moves there.
    void Add(const std::string& path);
    [[nodiscard]] const std::vector<std::string>& Items() const { return FItems; }
    void Load(const TSettingsStorage& storage, const std::string& section);
    void Save(TSettingsStorage& storage, const std::string& section) const;

private:
    std::vector<std::string> FItems; // newest first, no repeats
};

} // namespace kalvet
