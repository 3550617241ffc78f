/*
 * Runs one operator command on the notice store and reports the outcome as text and an exit code.
 * Each verb reads its options into a map, checks what it was given, and only then opens the
 * database, so a usage error is found before the store is touched. Mistakes in the input travel as
 * exceptions to the end of run, which prints the usage text; a refusal by the store is answered on
 * the spot with one line and exit code 1. Notices from the command line and from an import file
 * pass the same checks.
 */
#include "server/NoticeCommand.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "server/Config.h"
#include "server/ServerStores.h"
#include "server/Utf8.h"

namespace server {
namespace {

using nlohmann::json;

// Marks a mistake in what the operator typed or put in the import file. The type is what earns
// exit code 2 and the usage text in run; any other exception ends as code 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "--key value" options; a positional argument (the import file) is kept under "".
std::map<std::string, std::string> parseOptions(const std::vector<std::string>& args, size_t from,
                                                const std::vector<std::string>& allowed) {
    // Keys keep their dashes ("--app"), so the allowed list, the map and the error messages share
    // one spelling.
    std::map<std::string, std::string> options;
    for (size_t i = from; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string key;
        std::string value;
        // An import file whose name itself starts with "--" would be taken for an option; written
        // as "./--name" it passes as a positional argument.
        if (arg.rfind("--", 0) == 0) {
            if (std::find(allowed.begin(), allowed.end(), arg) == allowed.end()) {
                throw UsageError("unknown option " + arg);
            }
            if (i + 1 >= args.size()) throw UsageError("option " + arg + " needs a value");
            key = arg;
            // The next argument is taken whatever it looks like, so a text may begin with dashes:
            // "--text --db" gives the text "--db".
            value = args[++i];
        } else {
            // An empty string in the allowed list is how a verb admits a positional argument;
            // import is the one that does.
            if (std::find(allowed.begin(), allowed.end(), "") == allowed.end()) {
                throw UsageError("unexpected argument " + arg);
            }
            key = "";
            value = arg;
        }
        // emplace leaves an existing entry alone and reports it, so a repeated option is refused
        // instead of one value silently winning. A second import file collides on the empty key
        // too, and the message then names that file.
        if (!options.emplace(key, value).second)
            throw UsageError("given twice: " + (key.empty() ? arg : key));
    }
    return options;
}

std::string need(const std::map<std::string, std::string>& options, const std::string& key) {
    auto it = options.find(key);
    // Only absence is an error here: an option given with an empty value is present and goes on to
    // the checks in checkNotice.
    if (it == options.end()) throw UsageError("missing " + (key.empty() ? std::string("FILE") : key));
    return it->second;
}

std::optional<std::string> maybe(const std::map<std::string, std::string>& options, const std::string& key) {
    auto it = options.find(key);
    if (it == options.end()) return std::nullopt;
    return it->second;
}

// The database of --db or of the config file, and how to reach it.
std::unique_ptr<ServerStores> openStores(const std::map<std::string, std::string>& options) {
    Config config;
    if (auto file = maybe(options, "--config")) config = Config::fromFile(*file);
    // Applied after the config file has been loaded, so --db can be combined with --config.
    if (auto db = maybe(options, "--db")) config.setDatabaseFromCommandLine(*db);
    if (config.databasePath.empty()) throw UsageError("missing --db");
    StoreOptions stores = config.storeOptions();
    // The command makes its store calls one after another on a single thread, so one connection is
    // enough.
    stores.connections = 1;
    return ServerStores::open(config.databasePath, stores);
}

bool isWord(const std::string& text, bool allowDash) {
    // Accepts 1 to 64 bytes. The ranges are spelled out rather than left to isalnum, which would
    // admit capitals and depend on the locale. "my_app2" passes; "my-app" passes only with
    // allowDash.
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || (allowDash && c == '-');
    });
}

// The languages the game asks for; a notice filed under any other code would never be shown.
constexpr std::array<std::string_view, 5> kGameLanguages = {"en", "ja", "ko", "tc", "sc"};

// The game opens a notice's link in the browser and loads its picture only from a web address.
bool isEmptyOrWebAddress(const std::string& text) {
    std::string head = text.substr(0, 8);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return std::tolower(c); });
    return text.empty() || (head.rfind("http://", 0) == 0 && text.size() > 7) ||
           (head.rfind("https://", 0) == 0 && text.size() > 8);
}

// Checks one notice; throws UsageError naming the field at fault.
void checkNotice(const Notice& notice) {
    if (!isWord(notice.app, false)) throw UsageError("app must be a lower-case word: " + notice.app);
    if (std::find(kGameLanguages.begin(), kGameLanguages.end(), notice.lang) == kGameLanguages.end())
        throw UsageError("lang must be one of the game's languages (en, ja, ko, tc, sc): " + notice.lang);
    // The limit counts bytes, not characters: an id of three-byte Japanese characters can hold 42
    // of them (126 bytes).
    if (notice.id.empty() || notice.id.size() > 128) throw UsageError("id must be 1 to 128 bytes");
    // app and lang have been narrowed to plain ASCII by the checks above, so only these free-form
    // fields need the UTF-8 test.
    std::pair<const char*, const std::string*> texts[] = {
        {"id", &notice.id}, {"text", &notice.text}, {"link", &notice.linkUrl}, {"image", &notice.imageUrl}};
    for (const auto& [field, value] : texts) {
        if (!utf8::countCodePoints(*value)) throw UsageError(std::string(field) + " is not valid UTF-8");
    }
    if (!isEmptyOrWebAddress(notice.linkUrl))
        throw UsageError("link must be an http:// or https:// address: " + notice.linkUrl);
    if (!isEmptyOrWebAddress(notice.imageUrl))
        throw UsageError("image must be an http:// or https:// address: " + notice.imageUrl);
}

json toJson(const Notice& notice) {
    // These are the keys readImportFile accepts, so what list prints has the shape of an import
    // file. A key changed here must change there as well.
    return json{{"app", notice.app},   {"lang", notice.lang},        {"id", notice.id},
                {"text", notice.text}, {"link_url", notice.linkUrl}, {"image_url", notice.imageUrl}};
}

std::string label(const Notice& notice) {
    return notice.app + "/" + notice.lang + "/" + notice.id;
}

std::vector<Notice> readImportFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw UsageError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error yields a discarded value, which the next line
    // turns into a usage error naming the file.
    json root = json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_array()) throw UsageError(path + " is not a JSON array");
    std::vector<Notice> notices;
    for (size_t i = 0; i < root.size(); ++i) {
        const json& item = root[i];
        std::string where = path + " item " + std::to_string(i) + ": ";
        if (!item.is_object()) throw UsageError(where + "not an object");
        // A missing optional key gives an empty string, but a key that is present must hold a
        // string: "link_url": null is refused, not read as absent.
        auto field = [&](const char* key, bool mandatory) {
            if (!item.contains(key)) {
                if (mandatory) throw UsageError(where + "missing \"" + key + "\"");
                return std::string{};
            }
            if (!item[key].is_string()) throw UsageError(where + "\"" + key + "\" must be a string");
            return item[key].get<std::string>();
        };
        // Unknown keys are refused before any field is read. Otherwise an item with "link" in
        // place of "link_url" would be imported without its link and nobody told.
        for (auto it = item.begin(); it != item.end(); ++it) {
            static const std::vector<std::string> known = {"app",  "lang",     "id",
                                                           "text", "link_url", "image_url"};
            if (std::find(known.begin(), known.end(), it.key()) == known.end()) {
                throw UsageError(where + "unknown key \"" + it.key() + "\"");
            }
        }
        // The values fill Notice by position, so their order must follow its own. Braces evaluate
        // from left to right: an item lacking both app and id is reported for app.
        Notice notice{field("app", true),  field("lang", true),      field("id", true),
                      field("text", true), field("link_url", false), field("image_url", false)};
        try {
            checkNotice(notice);
        } catch (const UsageError& e) {
            // Thrown again with the file and item in front, since the check knows only the field.
            // Items count from 0.
            throw UsageError(where + e.what());
        }
        notices.push_back(notice);
    }
    return notices;
}

}  // namespace

void NoticeCommand::printUsage(std::ostream& out) {
    // This text is written by hand beside the allowed lists in run; an option added to one has to
    // be added to the other.
    out << "  hoglet-server notice add --db PATH --app APP --lang LANG --id ID --text TEXT [--link URL] "
           "[--image URL]\n"
           "  hoglet-server notice list --db PATH [--app APP] [--lang LANG]\n"
           "  hoglet-server notice remove --db PATH --app APP --lang LANG --id ID\n"
           "  hoglet-server notice import --db PATH FILE.json\n"
           "  (--config FILE may stand for --db when the config names the database)\n";
}

int NoticeCommand::run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty()) throw UsageError("missing notice command");
        const std::string& verb = args[0];
        if (verb == "add") {
            auto options = parseOptions(
                args, 1, {"--db", "--config", "--app", "--lang", "--id", "--text", "--link", "--image"});
            Notice notice{need(options, "--app"),
                          need(options, "--lang"),
                          need(options, "--id"),
                          need(options, "--text"),
                          maybe(options, "--link").value_or(""),
                          maybe(options, "--image").value_or("")};
            // Checked before the store is opened, so a faulty notice never reaches the database.
            checkNotice(notice);
            auto stores = openStores(options);
            // A reference into stores, which therefore has to stay alive as long as store is used.
            NoticeStore& store = stores->notices();
            if (!store.add(notice)) {
                err << "hoglet-server: notice " << label(notice) << " already exists\n";
                return 1;
            }
            out << "added notice " << label(notice) << "\n";
            return 0;
        }
        if (verb == "list") {
            auto options = parseOptions(args, 1, {"--db", "--config", "--app", "--lang"});
            auto stores = openStores(options);
            NoticeStore& store = stores->notices();
            json list = json::array();
            for (const Notice& notice : store.listAll(maybe(options, "--app"), maybe(options, "--lang"))) {
                list.push_back(toJson(notice));
            }
            out << list.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
            return 0;
        }
        if (verb == "remove") {
            auto options = parseOptions(args, 1, {"--db", "--config", "--app", "--lang", "--id"});
            std::string app = need(options, "--app"), lang = need(options, "--lang"),
                        id = need(options, "--id");
            auto stores = openStores(options);
            NoticeStore& store = stores->notices();
            if (!store.remove(app, lang, id)) {
                err << "hoglet-server: no notice " << app << "/" << lang << "/" << id << "\n";
                return 1;
            }
            out << "removed notice " << app << "/" << lang << "/" << id << "\n";
            return 0;
        }
        if (verb == "import") {
            auto options = parseOptions(args, 1, {"--db", "--config", ""});
            // The whole file is read and checked first, so a fault in its last item stops the
            // import before anything is stored.
            std::vector<Notice> notices = readImportFile(need(options, ""));
            auto stores = openStores(options);
            NoticeStore& store = stores->notices();
            // A returned notice is the one that was already there. The message says that nothing
            // was imported, so addAll has to store all the notices or none.
            if (auto taken = store.addAll(notices)) {
                err << "hoglet-server: notice " << label(*taken) << " already exists; nothing imported\n";
                return 1;
            }
            out << "imported " << notices.size() << " notices\n";
            return 0;
        }
        throw UsageError("unknown notice command " + verb);
    } catch (const UsageError& e) {
        // This handler must stand before the one for std::exception, the base of UsageError; the
        // other way round, usage errors would return 1 without the usage text.
        err << "hoglet-server: " << e.what() << "\nusage:\n";
        printUsage(err);
        return 2;
    } catch (const std::exception& e) {
        err << "hoglet-server: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace server
