// Ties the rule lists, dictionaries and the file-type catalogue into the
// option store's start-up load and final save.
#pragma once

#include "core/config/Options.h"

namespace skiffmark {

class THive;

// Built-in content, then the persisted lists from the hive, then the catalogue;
// the final save writes the eleven persisted lists.
TOptionListHooks StandardListHooks(THive &hive);

}  // namespace skiffmark
