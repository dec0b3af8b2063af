// Script commands of the property store: saving and loading the editor settings to an INI
// file, spreading them to a second editor, and reading or setting one published property
// by its stored text.
#include "cli/script_parser.h"
#include "cli/subcommand.h"
#include "settings/props_manager.h"

#include <memory>

namespace kalvet::cli {
namespace {

// Gives a script one settings store and, on request, a second editor, both kept in the context for
// the length of the script. Manager() builds the store on first use around the script's own
// editor; RunStore then saves, loads or applies through it and turns a problem caught by the error
// callback into a ScriptError. The editor2 command has to run before props apply and print2, as
// Editor2() throws until then. Setting and printing one property share ValueProperty, which
// refuses unknown paths and objects, and both pass an EPropertyError on as a ScriptError.
struct PropsState {
    std::unique_ptr<TSyntaxMemo> editor2;
    std::unique_ptr<TPropsManager> manager;
    std::string error; // the last storage problem the store reported
};

TPropsManager& Manager(ScriptContext& context) {
    PropsState& state = context.Extension<PropsState>();
    if (!state.manager) {
        state.manager = std::make_unique<TPropsManager>();
        state.manager->IniSection = "Software\\Tobel Morvane\\KalvetPro";
        state.manager->UseRegistry = false;
        state.manager->SetProperties(EditorSettingsProperties());
        // The context declares its extensions after its own editor, so the store is destroyed
        // before the editor it points to; an editor lent by the caller outlives the context.
        state.manager->SetTemplate(&context.Memo());
        // The captured reference stays valid: Extension keeps PropsState in a heap object of its
        // own, and the manager holding this callback is a member of it.
        state.manager->OnStorageError = [&state](const std::string& message) {
            state.error = message;
        };
    }
    return *state.manager;
}

TSyntaxMemo& Editor2(ScriptContext& context) {
    PropsState& state = context.Extension<PropsState>();
    if (!state.editor2) throw ScriptError("no second editor (make it with editor2)");
    return *state.editor2;
}

void RunStore(ScriptContext& context, const ScriptArgs& args) {
    const std::string& action = args[0].text;
    TPropsManager& manager = Manager(context);
    PropsState& state = context.Extension<PropsState>();
    // A message left from an earlier command would otherwise make this one fail at the final
    // check, even if its own save or load went well.
    state.error.clear();
    if (action == "apply") {
        // The table allows one or two words for all three forms, so each action checks its own
        // count, without the action word itself.
        CheckScriptArgCount("props apply", 0, 0, args.size() - 1);
        manager.AddComponent(&Editor2(context));
        manager.ApplyTemplate();
        return;
    }
    if (action != "save" && action != "load") throw ScriptError("usage: props save|load INIFILE");
    CheckScriptArgCount("props save|load INIFILE", 1, 1, args.size() - 1);
    manager.IniFileName = args[1].text;
    if (action == "save")
        manager.SaveProps();
    else
        manager.LoadProps();
    if (!state.error.empty()) throw ScriptError(state.error);
}

// The object and property that a path names on an editor; only value properties qualify.
std::pair<TPersistent*, const TPropInfo*> ValueProperty(TCustomSyntaxMemo& memo,
                                                        const std::string& path) {
    const auto resolved = TCustomPropsManager::ResolvePath(memo, nullptr, path);
    const TPropInfo* info =
        resolved ? resolved->Object->ClassInfo().FindProp(resolved->Name) : nullptr;
    if (!info) throw ScriptError("no published property \"" + path + "\"");
    if (info->Kind == TPropKind::Object || info->Kind == TPropKind::Collection)
        throw ScriptError("\"" + path + "\" is an object; name one of its properties");
    return {resolved->Object, info};
}

// The stored text as it is, with control characters escaped as in script strings.
std::string PropText(TCustomSyntaxMemo& memo, const std::string& path) {
    const auto [object, info] = ValueProperty(memo, path);
    try {
        // With the flag set, quotes and bytes from 0x7F up are escaped too, so the printed text
        // can stand between quotes in a setprop line.
        return EscapeControls(ValueToText(*info, info->Get(*object)), true);
    } catch (const EPropertyError& e) {
        throw ScriptError(e.what());
    }
}

const ScriptCommandRegistration propsCommands{
    {
        {"props", "props save|load INIFILE | props apply", 1, 2, &RunStore},
        {"editor2", "editor2", 0, 0,
         [](ScriptContext& c, const ScriptArgs&) {
             c.Extension<PropsState>().editor2 = std::make_unique<TSyntaxMemo>();
         }},
        {"print2", "print2 WHAT", 1, -1,
         [](ScriptContext& c, const ScriptArgs& a) {
             const ScriptPrintItem* item = FindScriptPrintItem(a[0].text);
             if (!item) throw ScriptError("unknown print item \"" + a[0].text + "\"");
             // The item's range counts only the words after its name: "print2 prop TabMode" leaves
             // one word here, which fits the 1 to 1 of prop.
             const ScriptArgs rest(a.begin() + 1, a.end());
             CheckScriptArgCount(item->usage, item->minArgs, item->maxArgs, rest.size());
             c.Out() << item->format(c, Editor2(c), rest) << '\n';
         }},
        {"setprop", "setprop PATH \"TEXT\"", 2, 2,
         [](ScriptContext& c, const ScriptArgs& a) {
             const auto [object, info] = ValueProperty(c.Memo(), a[0].text);
             try {
                 info->Set(*object, TextToValue(*info, a[1].text));
             } catch (const EPropertyError& e) {
                 throw ScriptError(e.what());
             }
         }},
    },
    {
        {"prop", "print prop PATH", 1, 1,
         [](ScriptContext&, TCustomSyntaxMemo& m, const ScriptArgs& a) {
             return PropText(m, a[0].text);
         }},
    }};

} // namespace
} // namespace kalvet::cli
