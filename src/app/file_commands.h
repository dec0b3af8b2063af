// Commands on the active document's file rather than its text: renaming it, and files
// dropped on the window. Headless: questions and messages go through IUserDialogs.
#pragma once

#include "app/user_dialogs.h"

#include <string>
#include <vector>

namespace kalvet {

class TDocumentSet;

// True when name holds none of \ / : * ? " < > | (an empty name passes this test).
[[nodiscard]] bool IsValidFileName(const std::string& name);

// "Zmień nazwę...": asks for the new name of the active document's file and renames it in its
// folder, never over another file.
void ChangeFileName(TDocumentSet& documents, IUserDialogs& dialogs);

// Files dropped on the window: the first one is opened. An untouched active document whose
// file does not exist (the untitled first tab) gives its place to it.
void DropFiles(TDocumentSet& documents, const std::vector<std::string>& names);

} // namespace kalvet
