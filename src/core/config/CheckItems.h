// The accepted-protocol and accepted-type check lists the dialogs offer:
// their items, and the stored "all" or "|"-separated value they edit.
#pragma once

#include <string>
#include <vector>

namespace skiffmark {

// One item of a check list: its name (what the setting keeps) and caption.
struct TCheckItem {
    std::string name;
    std::string caption;
};
std::vector<TCheckItem> ProtocolItems();  // sorted by caption
std::vector<TCheckItem> FileTypeItems();  // sorted by caption
// "all" checks every item; otherwise the "|"-separated names, exactly.
std::vector<bool> CheckedItems(const std::vector<TCheckItem> &items, const std::string &accepted);
// "all" when every item is checked, else the checked names in list order.
std::string AcceptedValue(const std::vector<TCheckItem> &items, const std::vector<bool> &checked);

}  // namespace skiffmark
