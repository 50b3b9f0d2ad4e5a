/*
 * Pins down how INI text is parsed, read by type, edited, written and loaded again. Entries keep
 * their order and are addressed as "Group/Key", or by the bare key while that group is open.
 * Parsing rules are checked on strings with a quiet log, while saving and loading go through an
 * engine rig's data folder. Trouble with input is expected to show as a log line, a default value
 * or a load error, not as an exception.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <streambuf>

#include "app/content/IniFile.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/Resources.h"
#include "tests/support/EngineRig.h"

using testing_support::EngineRig;
using testing_support::QuietLog;

namespace {
// A stream that gives some text, then fails as a device that is gone does.
class FailingAfter : public std::streambuf {
public:
    // The read area points straight into text_, which is initialised before this body runs.
    // Copying or moving the object could leave those pointers aimed at another object's
    // characters.
    explicit FailingAfter(std::string text) : text_(std::move(text)) { setg(text_.data(), text_.data(), text_.data() + text_.size()); }

protected:
    // Called once the text is used up. std::istream catches the exception and sets its bad bit,
    // and passes it on only if its exceptions mask asks for that, which it does not by default.
    int_type underflow() override { throw std::ios_base::failure("the device is gone"); }

private:
    std::string text_;
};

// The result goes on logging to quiet after parsing, as a failed rename shows, so quiet must
// outlive it.
IniFile parsed(const std::string& text, QuietLog& quiet) {
    IniFile ini(&quiet.log);
    ini.Parse(text);
    return ini;
}
}  // namespace

TEST(IniFile, GroupsResolveKeysAndCountThem) {
    QuietLog quiet;
    IniFile ini = parsed("[VerSion]\nVer = 3\n[AssetBundleInfo]\nBundle0 = some name\n", quiet);
    EXPECT_EQ(ini.keys(), (std::vector<std::string>{"VerSion/Ver", "AssetBundleInfo/Bundle0"}));
    ini.BeginGroup("AssetBundleInfo");
    // With a group open, keys and count cover only that group and drop its prefix: two entries in
    // all, one here.
    EXPECT_EQ(ini.keys(), (std::vector<std::string>{"Bundle0"}));
    EXPECT_EQ(ini.count(), 1);
    EXPECT_EQ(ini.GetString("Bundle0"), "some name");
    ini.EndGroup();
    EXPECT_EQ(ini.count(), 2);
    ini.BeginGroup("VerSion");
    EXPECT_EQ(ini.GetInt("Ver", 0), 3);
    EXPECT_EQ(ini.GetInt("ver", -1), -1) << "keys are case-sensitive";
    ini.EndGroup();
    // One EndGroup more than there were groups: it is logged and the current group stays empty.
    ini.EndGroup();
    EXPECT_TRUE(quiet.log.contains("Failed to close group. There is no more openned group"));
    EXPECT_EQ(ini.currentGroup(), "");
}

TEST(IniFile, ReadingRules) {
    QuietLog quiet;
    IniFile ini = parsed(
        "; about a\n"
        "a = 1\n"
        "[ spaced group ]\n"
        "=ignored\n"
        "k=\n"
        "dup = first\n"
        "; one\n"
        "; two\n"
        "[Other]\n"
        "b = \"  padded \"\n"
        "q = \"\n"
        "[Other/Inner]\r\n"
        "c = 5\r"
        "[Broken\n"
        "d = still inner\n"
        "[ spaced group ]\n"
        "dup = second\n"
        "; dropped at the end\n",
        quiet);
    // Spaces inside a header's brackets belong to the group's name, and a line with an empty key
    // is dropped. "[Broken" has no closing bracket, so the group does not change and d lands in
    // Other/Inner.
    EXPECT_EQ(ini.keys(), (std::vector<std::string>{"a", " spaced group /k", " spaced group /dup", "Other/b", "Other/q", "Other/Inner/c",
                                                    "Other/Inner/d"}));
    EXPECT_EQ(ini.values()[0].comment, "about a");
    // "k=" is an entry with an empty value, which differs from a missing key, so the default "x"
    // is not used.
    EXPECT_EQ(ini.GetString(" spaced group /k", "x"), "");
    EXPECT_EQ(ini.GetString(" spaced group /dup"), "second") << "the later value wins, in the first's place";
    EXPECT_EQ(ini.values()[3].comment, "two") << "the second of two comments, across a header";
    // One pair of surrounding quotes is taken off, and the spaces inside them are kept.
    EXPECT_EQ(ini.GetString("Other/b"), "  padded ");
    EXPECT_EQ(ini.GetString("Other/q"), "\"") << "too short to strip";
    // A lone carriage return ends this line, just as "\n" and "\r\n" end others.
    EXPECT_EQ(ini.GetInt("Other/Inner/c"), 5);
    EXPECT_TRUE(quiet.log.contains("Trailing ']' character not found in line: [Broken"));
}

TEST(IniFile, TypedReadsFallBackToTheDefault) {
    QuietLog quiet;
    IniFile ini = parsed(
        "n = 42\nsigned = -7\nspaced = \" +8 \"\ntrail = 3abc\nf = 2.5\nyes = TRUE\nno = false \n"
        "hex = 0aFF\nodd = ABC\nbad = 0G\n",
        quiet);
    struct IntCase {
        const char* key;
        int value;
    };
    // The whole value must be a number: " +8 " reads as 8 despite its spaces and sign, but "3abc"
    // does not become 3, nor "2.5" 2; both give the default 9.
    for (auto c : {IntCase{"n", 42}, {"signed", -7}, {"spaced", 8}, {"trail", 9}, {"missing", 9}, {"f", 9}})
        EXPECT_EQ(ini.GetInt(c.key, 9), c.value) << c.key;
    EXPECT_EQ(ini.GetInt("missing"), 0);
    EXPECT_FLOAT_EQ(ini.GetFloat("f"), 2.5f);
    EXPECT_DOUBLE_EQ(ini.GetDouble("n"), 42.0);
    EXPECT_TRUE(ini.GetBool("yes"));
    // The default is the opposite of the stored value, so this proves "false " was understood
    // despite its trailing space.
    EXPECT_FALSE(ini.GetBool("no", true));
    // 42 is not taken as a boolean, so the default comes back.
    EXPECT_TRUE(ini.GetBool("n", true));
    auto bytes = ini.GetByteArray("hex");
    ASSERT_TRUE(bytes);
    // Two hex digits make a byte, in either case: "0a" gives 0x0A and "FF" gives 0xFF.
    EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{0x0A, 0xFF}));
    // Null stands for three things here: an odd number of digits, a character that is no hex
    // digit, and a missing key.
    EXPECT_EQ(ini.GetByteArray("odd"), nullptr);
    EXPECT_EQ(ini.GetByteArray("bad"), nullptr);
    EXPECT_EQ(ini.GetByteArray("missing"), nullptr);
}

TEST(IniFile, WritingKeepsOrderAndRefusesBadKeys) {
    QuietLog quiet;
    IniFile ini(&quiet.log);
    ini.SetInt("Ver", 2);
    ini.BeginGroup("Group");
    ini.SetBool("on", true, "switch");
    ini.SetByteArray("bytes", {0x0A, 0xFF});
    ini.SetDouble("d", 0.25);
    // "=" separates key from value, so a key containing it could not be read back. It is logged
    // and not stored.
    ini.Set("a=b", "x");
    EXPECT_TRUE(quiet.log.contains("Invalid key name: a=b"));
    EXPECT_EQ(ini.GetString("a=b", "def"), "def");
    ini.EndGroup();
    // Setting an existing key replaces its value and comment but keeps its place, so Ver still
    // comes first in the text.
    ini.SetString("Ver", "3", "again");
    // This entry has no group but follows one that has, so an empty "[]" header must be written to
    // leave Group. Its leading space is why the value gets quotes.
    ini.SetString("tail", " spaced");
    EXPECT_EQ(ini.ToString(),
              "; again\nVer = 3\n"
              "\n"
              "[Group]\n\n"
              "; switch\non = True\n"
              "bytes = 0AFF\n"
              "d = 0.25\n"
              "\n"
              "[]\n\n"
              "tail = \" spaced\"\n");
}

TEST(IniFile, SavedFilesReadBackToTheSameEntries) {
    EngineRig rig;
    IniFile ini(rig.engine());
    ini.BeginGroup("AssetBundleInfo");
    ini.SetString("Bundle0", "qel_033_01.bundle", "first");
    ini.SetString("Bundle1", "\"quoted\"");
    ini.SetString("Bundle2", "\tpadded\t");
    ini.EndGroup();
    std::filesystem::create_directories(rig.engine().dataFolder().persistentDataPath() + "/Data/01");
    {
        // The inner block closes the stream, so the text is fully written before the file is
        // loaded.
        std::ofstream out(rig.engine().dataFolder().persistentDataPath() + "/Data/01/AssetBundleInfo.txt");
        ini.Save(out);
    }
    // The path is taken relative to the data folder even though it starts with a slash.
    IniFile loaded(rig.engine(), "/Data/01/AssetBundleInfo.txt");
    EXPECT_EQ(loaded.count(), 3);
    EXPECT_EQ(loaded.GetString("AssetBundleInfo/Bundle0"), "qel_033_01.bundle");
    EXPECT_EQ(loaded.values()[0].comment, "first");
    EXPECT_EQ(loaded.GetString("AssetBundleInfo/Bundle1"), "quoted") << "its own quotes are taken off";
    EXPECT_EQ(loaded.GetString("AssetBundleInfo/Bundle2"), "\tpadded\t");

    loaded.Load("no/such/file.txt");
    EXPECT_EQ(loaded.count(), 3) << "a missing file leaves the entries";
    IniFile fromAsset(rig.engine(), engine::TextAsset{"info", "[VerSion]\nVer=4\n"});
    EXPECT_EQ(fromAsset.GetInt("VerSion/Ver"), 4);

    ini.Remove("AssetBundleInfo/Bundle1");  // the one value that does not come back as it was
    // The name is given without an extension, and the file is then found as saved.txt.
    ini.Save("saved");
    IniFile again(rig.engine(), "saved.txt");
    EXPECT_TRUE(again.Equals(ini));

    QuietLog quiet;
    // Built from a log alone, it has no data folder, so Save by name can only report that.
    IniFile folderless(&quiet.log);
    folderless.Save("nowhere");
    EXPECT_TRUE(quiet.log.contains("no data folder to save 'nowhere' in"));
}

TEST(IniFile, FilesLargerThanTheBoundAreRefusedUnread) {
    EngineRig rig;
    std::string folder = rig.engine().dataFolder().persistentDataPath();
    {
        std::ofstream out(folder + "/big.txt", std::ios::binary);
        // The run of x's alone fills the bound, and the text before it takes the file over.
        out << "[VerSion]\nVer = 4\n; " << std::string(IniFile::kMaxFileBytes, 'x') << "\n";
    }
    IniFile big(rig.engine(), "big.txt");
    // Ver stands at the very start, so a count of zero shows that not even the part within the
    // bound was parsed.
    EXPECT_EQ(big.count(), 0);
    EXPECT_NE(big.loadError().find("more than an INI file may have"), std::string::npos) << big.loadError();
    EXPECT_TRUE(rig.engine().log().contains("'big.txt' has "));

    // Cuts the file to exactly the bound. Only the end of the long comment is lost, so Ver = 4 is
    // still there to be read, and the bound itself is allowed.
    std::filesystem::resize_file(folder + "/big.txt", IniFile::kMaxFileBytes);
    IniFile atTheBound(rig.engine(), "big.txt");
    EXPECT_TRUE(atTheBound.loadError().empty()) << atTheBound.loadError();
    EXPECT_EQ(atTheBound.GetInt("VerSion/Ver"), 4);
}

TEST(IniFile, ReadErrorsAreLoggedNeverThrownAndKeepWhatWasReadBefore) {
    EngineRig rig;
    std::string folder = rig.engine().dataFolder().persistentDataPath();
    // A folder where the file should be makes reading fail whatever the user's permissions are.
    std::filesystem::create_directories(folder + "/Data/01/AssetBundleInfo.txt");
    std::optional<IniFile> ofAFolder;
    // The optional lets the constructor run inside the no-throw check while the object stays
    // usable afterwards.
    ASSERT_NO_THROW(ofAFolder.emplace(rig.engine(), "Data/01/AssetBundleInfo.txt"));
    EXPECT_FALSE(ofAFolder->loadError().empty());
    EXPECT_EQ(ofAFolder->count(), 0);
    EXPECT_TRUE(rig.engine().log().contains("Impossible to open file: Data/01/AssetBundleInfo.txt.txt"));

    QuietLog quiet;
    IniFile fromStream(&quiet.log);
    FailingAfter buffer("[VerSion]\nVer = 5\n");
    std::istream in(&buffer);
    ASSERT_NO_THROW(fromStream.Load(in));
    EXPECT_TRUE(in.bad());
    EXPECT_EQ(fromStream.GetInt("VerSion/Ver"), 5) << "what came before the error stays";
}

TEST(IniFile, RemoveRenameEqualsAndHashes) {
    QuietLog quiet;
    IniFile ini = parsed("a = 1\nb = 2\nc = 3\n", quiet);
    // Removing a key that is not there counts as success, whereas renaming one is a failure and is
    // logged.
    EXPECT_TRUE(ini.Remove("missing"));
    EXPECT_TRUE(ini.Remove("b"));
    EXPECT_FALSE(ini.RenameKey("missing", "x"));
    EXPECT_TRUE(quiet.log.contains("Failed to rename key. There is no key with name: missing"));
    EXPECT_FALSE(ini.RenameKey("a", "x=y"));
    EXPECT_TRUE(ini.RenameKey("a", "a"));
    EXPECT_TRUE(ini.RenameKey("a", "c"));  // takes over the name; the old "c" goes
    EXPECT_EQ(ini.keys(), (std::vector<std::string>{"c"}));
    // Before the rename a was 1 and c was 3; the one entry left has the name c and the value 1.
    EXPECT_EQ(ini.GetString("c"), "1");

    IniFile one = parsed("[g]\nx = 1\ny = 2\n", quiet);
    IniFile other = parsed("[g]\ny = 2\nx = 1\n", quiet);
    IniFile different = parsed("[g]\nx = 1\ny = 3\n", quiet);
    EXPECT_TRUE(one.Equals(other)) << "order does not count";
    // Entries that compare equal must hash alike, so the hash cannot depend on their order either.
    EXPECT_EQ(one.GetHashCode(), other.GetHashCode());
    EXPECT_FALSE(one.Equals(different));
    EXPECT_EQ(IniFile::KeyPair("k", "v", "c").ToString(), "[KeyPair: key=k, value=v, comment=c]");
    one.Clear();
    EXPECT_EQ(one.count(), 0);
}
