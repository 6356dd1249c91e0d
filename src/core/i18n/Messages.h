// The message catalogue: every text the system shows, by numeric id (named in
// code by Msg::<Name>, generated from the catalogue's name lines), in
// English (language 0) and French (language 1). The texts are a data file
// compiled into the program. Safe to call from any thread.
#pragma once

#include "core/i18n/MessageIds.h"

#include <string>
#include <vector>

namespace skiffmark {

inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageFrench = 1;

// The text for id in the current language; "##########" when the catalogue has
// no such entry. Composed entries are joined with the catalogue-wide words.
std::string MessageText(int id);
std::string MessageText(int id, int language);

void SetLanguage(int index);
int CurrentLanguage();

// Screen size named by the low-resolution warning text.
void SetScreenSize(int width, int height);

// Every id that has an entry (fixed, composed or empty), ascending.
std::vector<int> MessageIds();
// Whether id has an entry in language, and its stored text before composition.
bool HasMessage(int id, int language);
std::string StoredMessageText(int id, int language);

inline constexpr const char *kProductName = "Skiffmark";
inline constexpr const char *kItemWord = "URL";
inline constexpr const char *kFrenchGenitiveItemWord = "d'URL";
inline constexpr const char *kUnknownMessage = "##########";

// Upper-cases the first character and every character that follows one that
// is neither a letter nor a digit.
std::string CapitaliseWords(const std::string &text);

}  // namespace skiffmark
