// The program's own texts shown to the user (UTF-8), in one place.
#pragma once

namespace kalvet::msg {

// Holds the user-visible texts as shared compile-time constants, each a pointer to a UTF-8 literal
// that needs no setup at start and is never freed. The literals are plain char, so the source must
// be saved and compiled as UTF-8 for the Polish letters to survive. An edited text must keep its
// %d or %s.
inline constexpr const char* kProductName = "Kalvet Pro";
inline constexpr const char* kUntitled = "Bez nazwy";
inline constexpr const char* kModified = "Zmieniony";
inline constexpr const char* kNotModified = "Nie zmieniony";
inline constexpr const char* kAlreadyOpen =
    "Ten plik jest już otwarty w edytorze. Czy mimo to mam go otworzyć ?";
inline constexpr const char* kLoadError = "Wystąpił błąd podczas wczytywania pliku.";
inline constexpr const char* kSaveError = "Wystąpił błąd podczas zapisywania pliku.";
inline constexpr const char* kReadOnly =
    "Plik ma ustawione atrybuty \"tylko do odczytu\". Nie mogę do niego zapisać.";
inline constexpr const char* kSaveChanges = "Plik został zmieniony. Zapisać zmiany ?";
inline constexpr const char* kFileNotFound = "Plik nie został znaleziony.";
inline constexpr const char* kLexersChanged =
    "Ustawienia kolorowania zostały zmieniony. Zapisać zmiany?";
// Ends with a colon and a space, so the details can follow directly.
inline constexpr const char* kErrorPrefix = "Wystapił błąd: ";
inline constexpr const char* kPlainText = "czysty tekst";
// Texts of the program's additions for files from other systems; %d and %s are filled in.
inline constexpr const char* kLossyLoad =
    "Plik zawiera znaki spoza strony kodowej Windows-1250, zastąpione znakami podobnymi lub "
    "znakiem \"?\". Liczba zastąpionych znaków: %d.";
// The count here is of characters that saving would change in the file, while kLossyLoad counts
// those already replaced in the loaded text.
inline constexpr const char* kLossySave =
    "Zapisanie pliku w miejscu oryginału zmieni w nim znaki spoza strony kodowej "
    "Windows-1250. Liczba zmienionych znaków: %d. Czy mimo to zapisać plik ?";
inline constexpr const char* kChangedOnDisk =
    "Plik \"%s\" został zmieniony przez inny program. Wczytać go ponownie? Zmiany "
    "wprowadzone w edytorze zostaną utracone.";
// The opposite risk to kChangedOnDisk: going on here loses the other program's changes, going on
// there loses the editor's.
inline constexpr const char* kSaveOverChanged =
    "Plik \"%s\" został zmieniony przez inny program od czasu wczytania. Czy mimo to "
    "zapisać go, zastępując tamte zmiany ?";
// The colour picker where the screen cannot be grabbed.
inline constexpr const char* kPickerUsesDesktop =
    "Obraz ekranu nie jest dostępny w tym środowisku. Kolor zostanie pobrany narzędziem "
    "pulpitu: wskaż punkt na ekranie.";
// One text covers both a missing tool and a cancelled pick.
inline constexpr const char* kPickerFailed =
    "Nie udało się pobrać koloru z ekranu: narzędzie pulpitu jest niedostępne lub zostało "
    "anulowane.";

} // namespace kalvet::msg
