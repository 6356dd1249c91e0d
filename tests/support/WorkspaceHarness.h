// A session for tests: options on a temporary hive, the rule lists and
// catalogues, a scripted front-end and the workspace itself.
#pragma once

#include "core/config/Options.h"
#include "core/platform/GuiLoop.h"
#include "core/platform/SecretStore.h"
#include "core/workspace/Workspace.h"
#include "support/ScriptedUserInterface.h"
#include "support/TempHive.h"

#include <chrono>
#include <memory>
#include <utility>

namespace skiffmark::test {

class TWorkspaceHarness {
public:
    TWorkspaceHarness();
    ~TWorkspaceHarness();

    TOptions &Options() { return *m_options; }
    TWorkspace &Workspace() { return *m_workspace; }
    TScriptedUserInterface &UI() { return m_ui; }
    TGuiLoop &Loop() { return m_loop; }
    void Set(const char *name, TOptionValue value) { m_options->SetParameter(name, std::move(value)); }
    template <typename T, typename V>
    void Set(TOptionKey<T> key, V &&value)
    {
        m_options->SetParameter(key, std::forward<V>(value));
    }

    TSiteWalkerCapabilities Defaults() { return TSiteWalkerCapabilities::Create(*m_options); }
    // Appends a site as a pasted or loaded one would be.
    bool Add(const std::string &url);
    // The captions of the rows, in order.
    std::vector<std::string> Captions() const;
    std::vector<std::size_t> SelectedRows() const;

    // Starts the run and serves it, with the thread manager's tick, until it ends.
    bool RunToEnd(std::chrono::seconds timeout = std::chrono::seconds(120));

private:
    TTempHive m_hive;
    TMemorySecretStore m_secrets;
    std::unique_ptr<TOptions> m_options;
    TGuiLoop m_loop;
    TScriptedUserInterface m_ui;
    std::unique_ptr<TWorkspace> m_workspace;
};

}  // namespace skiffmark::test
