// Any text on the clipboard pasted into the site list: the signature check
// and the sites, inserted one after another from the paste position.
#include "FuzzEnvironment.h"

#include "core/config/Options.h"
#include "core/forms/UserInterface.h"
#include "core/platform/Hive.h"
#include "core/platform/SecretStore.h"
#include "core/session/ZOLXManager.h"

namespace {

using namespace skiffmark;

// The UI offers only the clipboard text; dialogs answer OK, file choices are cancelled and every
// other action is declined.
class TClipboardOnly final : public TUserInterface {
public:
    explicit TClipboardOnly(std::string text) : m_text(std::move(text)) {}
    // Each task dialog answers OK, so any question the paste asks is answered yes.
    TDialogAnswer ShowTaskDialog(const TTaskDialog &) override { return {kAnswerOK, false}; }
    std::optional<std::string> ChooseFile(const TFileChoice &) override { return std::nullopt; }
    bool EditSiteSettings(TSiteDialog &) override { return false; }
    void OpenOptionsDialog(const std::string &) override {}
    bool SetClipboardText(const std::string &) override { return false; }
    std::optional<std::string> ClipboardText() override { return m_text; }
    bool OpenAddress(const std::string &) override { return false; }

private:
    std::string m_text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Called only for the catalogues and the language; the paste then uses its own store, built
    // without the list hooks.
    fuzz::SharedOptions();  // catalogues and language
    static auto hive = THive::OpenInMemory();
    static TMemorySecretStore secrets;
    static TOptions options(*hive, secrets, TOptionEnvironment());
    TClipboardOnly ui(std::string(reinterpret_cast<const char *>(data), size));
    TZOLXClipBoardManager reader;
    // The paste starts at position 3; each site must land at the next position in turn, 3, then 4,
    // and so on, and must arrive selected.
    int expected = 3;
    const int code = reader.PasteAt(
        ui, expected, options, [&](const std::string &, const TSiteWalkerCapabilities &, int position, bool select) {
            if (position != expected++ || !select)
                fuzz::Fail("pasted sites out of their order");
        });
    // Any code other than success, repaired or nothing on the clipboard counts as a failure.
    if (code != kZOLXOk && code != kZOLXRepaired && code != kZOLXNotOnClipboard)
        fuzz::Fail("an error code a paste cannot give");
    return 0;
}
