/*
 * Builds the hook set the option store runs at start-up and at its final save: built-in rule
 * content, the persisted lists read from and written to the given hive, and the extension manager
 * along with the scheme language.
 */
#include "core/config/StartupLists.h"

#include "core/rules/ExtensionManager.h"
#include "core/rules/ProtocolCatalogue.h"
#include "core/rules/RuleLists.h"

namespace skiffmark {

TOptionListHooks StandardListHooks(THive &hive)
{
    TOptionListHooks hooks;
    hooks.fillBuiltIns = [] { BuildBuiltInRules(); };
    // The lambdas capture hive by reference, so the hive must outlive every TOptions that holds
    // these hooks.
    hooks.loadLists = [&hive] { LoadPersistedLists(hive); };
    hooks.saveLists = [&hive] { SavePersistedLists(hive); };
    hooks.createCatalogues = [&hive] {
        SetExtensionManager(std::make_unique<TExtensionManager>(hive));
        ApplyLanguageToSchemes();
    };
    return hooks;
}

}  // namespace skiffmark
