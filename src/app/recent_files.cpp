// The recent-files list.
#include "app/recent_files.h"

#include <algorithm>

namespace kalvet {

void TRecentFiles::Add(const std::string& path) {
    if (path.empty()) return;
    // path may be one of the items (reopening a recent file): keep a copy before erasing it.
    std::string item = path;
    std::erase(FItems, item);
    FItems.insert(FItems.begin(), std::move(item));
    if (FItems.size() > kCapacity) FItems.resize(kCapacity);
}

void TRecentFiles::Load(const TSettingsStorage& storage, const std::string& section) {
    FItems.clear();
    for (size_t i = 0; i < kCapacity; ++i) {
        const auto value = storage.ReadString(section, "Item_" + std::to_string(i));
        if (!value) break;
        if (!value->empty() && std::find(FItems.begin(), FItems.end(), *value) == FItems.end())
            FItems.push_back(*value);
    }
}

void TRecentFiles::Save(TSettingsStorage& storage, const std::string& section) const {
    for (size_t i = 0; i < kCapacity; ++i) {
        const std::string name = "Item_" + std::to_string(i);
        // A shorter list leaves no stale entries behind: the reader stops at the first gap.
        if (i < FItems.size())
            storage.WriteString(section, name, FItems[i]);
        else if (storage.ReadString(section, name))
            storage.WriteString(section, name, "");
    }
}

} // namespace kalvet
